#pragma once

#include "base/hugepages.h"
#include "raster/argb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// How the pixels of a picture lie in memory.
enum class PixelLayout : std::uint8_t {
    Indexed8, // one byte a pixel, an index into the palette
    Rgb32,    // one Argb::Color a pixel, alpha 0xFF throughout
    Argb32,   // one Argb::Color a pixel with its own alpha, not premultiplied
};

// What a file says about which of its pixels are left out.
enum class Transparency : std::uint8_t {
    None,         // every pixel opaque
    ColorKey,     // the pixels of one colour (key) are left out; they come with alpha 0
    PaletteEntry, // the pixels of one palette entry (key, its index) are left out: the only entry
                  // whose alpha is below 255
    Alpha,        // each pixel by its own alpha, or its palette entry's
};

// A picture as plain data, as the codecs read and write it: its size as the file states it (a
// side of 0 is a picture without pixels), its pixels in one layout with their rows a stride of
// bytes apart (a multiple of 4, as Qt's images and Windows bitmaps have them, so that the
// window's views take the pixels without a copy), the palette as the file holds it and what the
// file says of transparency. The image owns its pixels; it moves, and copy() copies.
class RasterImage {
public:
    RasterImage() = default;
    // A picture of width x height without pixels (a side is 0, or the pixels are not wanted).
    RasterImage(int width, int height) : width_(width), height_(height) {}
    RasterImage(RasterImage&&) noexcept = default;
    RasterImage& operator=(RasterImage&&) noexcept = default;
    ~RasterImage() = default;

    // A copy of everything, the pixels included; raises as ImageLimits::allocate does.
    RasterImage copy() const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasPixels() const { return pixels_ != nullptr; }
    // Whether the pixels are held elsewhere (RasterImageAllocation::borrow).
    bool borrowed() const { return pixels_ && !allocation_; }
    PixelLayout layout() const { return layout_; }
    std::ptrdiff_t stride() const { return stride_; }
    int bytesPerPixel() const { return layout_ == PixelLayout::Indexed8 ? 1 : 4; }
    std::size_t pixelBytes() const { return std::size_t(stride_) * std::size_t(height_); }

    unsigned char* bits() { return pixels_; }
    const unsigned char* bits() const { return pixels_; }
    unsigned char* row(int y) { return pixels_ + std::ptrdiff_t(y) * stride_; }
    const unsigned char* row(int y) const { return pixels_ + std::ptrdiff_t(y) * stride_; }
    // A row of a 32-bit layout as colours.
    Argb::Color* colors(int y) { return reinterpret_cast<Argb::Color*>(row(y)); }
    const Argb::Color* colors(int y) const { return reinterpret_cast<const Argb::Color*>(row(y)); }

    // Whether the rows follow each other without a gap, so that the pixels are one run.
    bool packed() const { return stride_ == std::ptrdiff_t(width_) * bytesPerPixel(); }

    // The colour each index of an Indexed8 picture stands for: the palette's entries, opaque
    // black beyond them.
    std::array<Argb::Color, 256> colorTable() const;

    // Lays the pixels out anew as another layout of the same size, in place where the bytes
    // allow it: Rgb32 and Argb32 into each other (Argb32 to Rgb32 makes every pixel opaque).
    void reinterpret(PixelLayout layout);

    // Gives the pixel memory up, for a holder that frees it with HugePages::Free (Qt's images):
    // the allocation to free (null for borrowed pixels, which are not the picture's to give), and
    // where the first row starts in it. The picture keeps its size and has no pixels after.
    struct Released {
        unsigned char* allocation = nullptr;
        unsigned char* pixels = nullptr;
    };
    Released release();

    // The palette as the file holds it, in its order: each entry with the alpha the file gives
    // it, 255 where it gives none. Empty for a picture without one.
    std::vector<Argb::Color> palette;
    Transparency transparency = Transparency::None;
    // ColorKey: the colour left out, opaque; PaletteEntry: the index of the entry left out.
    Argb::Color key = 0;
    // Bits per pixel as the file stores them (1 for a monochrome bitmap); 0 where that means
    // nothing (a metafile).
    int bitsPerPixel = 0;

private:
    friend struct RasterImageAllocation;

    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_ = PixelLayout::Rgb32;
    std::ptrdiff_t stride_ = 0;
    HugePages::Buffer allocation_;
    unsigned char* pixels_ = nullptr;
};

// The one door through which pixels come into being: ImageLimits::allocate (imagelimits.h)
// checks the size first and then asks here.
struct RasterImageAllocation {
    // The picture of width x height in layout, above 0 each, with leadingBytes of room before
    // the first row that belong to the allocation (a decoder that inflates a header and the pixels
    // in one piece puts the header there); null pixels when the memory cannot be had.
    static RasterImage make(int width, int height, PixelLayout layout, std::size_t leadingBytes);
    // The stride of a row of width pixels of layout.
    static std::ptrdiff_t strideOf(int width, PixelLayout layout);
    // A picture over pixels held elsewhere (a Qt image to be written), which must outlive it and
    // which it only reads: rows stride bytes apart, a multiple of 4.
    static RasterImage borrow(const unsigned char* pixels, int width, int height, std::ptrdiff_t stride,
                              PixelLayout layout);
};
