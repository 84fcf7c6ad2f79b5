#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Thumbnails of palette pictures, with nothing but the C++ library: the scaling of the
// thumbnailer (thumbnail.h) for indexed images, also used where it starts without Qt. Every
// pixel is averaged into the thumbnail: whole blocks of pixels first, straight from the indices
// (the blocks that fit whole), then the blocks by the area each thumbnail pixel covers.
namespace IndexedThumbnail {

struct Sides {
    int width = 0;
    int height = 0;
    friend bool operator==(Sides, Sides) = default;
};

// The size of the thumbnail of an image of this size: the longer side brought down to
// longestPx with the aspect kept (the other side rounded, at least 1), never enlarged.
Sides fittedSides(Sides image, int longestPx);

// Pixels as palette indices, one byte each, rows rowBytes apart.
struct Indices {
    const unsigned char* firstRow = nullptr;
    std::ptrdiff_t rowBytes = 0;
    Sides sides;
};

// Opaque pixels, 0xffRRGGBB, rows packed.
struct Rgb32 {
    Sides sides;
    std::vector<std::uint32_t> pixels;
};

// How the blocks are summed: on the vector units where the processor can (the same sums), or
// pixel by pixel.
enum class Summing { Fastest, PixelByPixel };

// The thumbnail of fittedSides() of the picture, its colours through palette (alpha ignored), or
// the picture in colours when it is no larger than longestPx. The sides are above 0.
Rgb32 scaledDown(const Indices& picture, const std::array<std::uint32_t, 256>& palette, int longestPx,
                 Summing summing = Summing::Fastest);

// The image brought down to target (no side larger than the image's): each pixel of the result
// the average of the part of the image it covers, fractions of pixels weighed by their area,
// rounded to the nearest value.
Rgb32 areaAveraged(const Rgb32& image, Sides target);

} // namespace IndexedThumbnail
