/*
 * Keeps ownership and position of the pixels apart: allocation_ frees the memory, pixels_ marks
 * the first row, which may lie further in or in memory held elsewhere. make() sets both, borrow()
 * only the position, and release() gives both up.
 */
#include "raster/rasterimage.h"

#include "raster/imagelimits.h"

#include <algorithm>
#include <cstring>

RasterImage RasterImage::copy() const
{
    RasterImage copied = hasPixels() ? ImageLimits::allocate(width_, height_, layout_) : RasterImage(width_, height_);
    if (hasPixels()) {
        // Row by row, since a borrowed source may have a wider stride than the copy.
        for (int y = 0; y < height_; ++y)
            std::memcpy(copied.row(y), row(y), std::size_t(width_) * std::size_t(bytesPerPixel()));
    }
    // Needed for a picture without pixels, which starts out as Rgb32.
    copied.layout_ = layout_;
    copied.palette = palette;
    copied.transparency = transparency;
    copied.key = key;
    copied.bitsPerPixel = bitsPerPixel;
    return copied;
}

std::array<Argb::Color, 256> RasterImage::colorTable() const
{
    std::array<Argb::Color, 256> table;
    table.fill(Argb::rgb(0, 0, 0));
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), table.size()), table.begin());
    return table;
}

void RasterImage::reinterpret(PixelLayout layout)
{
    // Indexed8 has another pixel size, so such a request leaves the picture unchanged.
    if (layout == layout_ || layout_ == PixelLayout::Indexed8 || layout == PixelLayout::Indexed8)
        return;
    // Only this direction touches pixels: Rgb32 already has alpha 0xFF and is valid Argb32 as it
    // stands.
    if (layout == PixelLayout::Rgb32 && hasPixels()) {
        for (int y = 0; y < height_; ++y) {
            Argb::Color* line = colors(y);
            std::for_each(line, line + width_, [](Argb::Color& pixel) { pixel = Argb::opaque(pixel); });
        }
    }
    layout_ = layout;
}

RasterImage::Released RasterImage::release()
{
    // Both pointers are taken before pixels_ is cleared; with leading bytes they differ.
    Released released{allocation_.release(), pixels_};
    pixels_ = nullptr;
    stride_ = 0;
    return released;
}

RasterImage RasterImageAllocation::make(int width, int height, PixelLayout layout, std::size_t leadingBytes)
{
    RasterImage image(width, height);
    image.layout_ = layout;
    image.stride_ = strideOf(width, layout);
    image.allocation_ = HugePages::allocate(leadingBytes + std::size_t(image.stride_) * std::size_t(height));
    // On failure pixels_ stays null, which hasPixels() reports to the caller.
    if (image.allocation_)
        image.pixels_ = image.allocation_.get() + leadingBytes;
    return image;
}

RasterImage RasterImageAllocation::borrow(const unsigned char* pixels, int width, int height, std::ptrdiff_t stride,
                                          PixelLayout layout)
{
    RasterImage image(width, height);
    image.layout_ = layout;
    image.stride_ = stride;
    // allocation_ stays empty, so destroying the picture frees nothing.
    image.pixels_ = const_cast<unsigned char*>(pixels);
    return image;
}

std::ptrdiff_t RasterImageAllocation::strideOf(int width, PixelLayout layout)
{
    const std::ptrdiff_t bytes = std::ptrdiff_t(width) * (layout == PixelLayout::Indexed8 ? 1 : 4);
    // Rounds up to a multiple of 4: 5 indexed pixels take 8 bytes, 5 colours exactly 20.
    return (bytes + 3) / 4 * 4;
}
