#pragma once

#include "raster/rasterimage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The PNG files this system writes, from plain rows of pixels through libpng: the PNG codec's
// writer, which the converter and the thumbnailer write with. A palette picture is written with its palette as
// PLTE, padded with black up to the highest index used, the entries that are not opaque in tRNS,
// at 1, 2, 4 or 8 bits a pixel as the padded palette's size allows; the image data goes into one
// IDAT chunk of up to 1 MiB (larger files get chunks of that size), at zlib's level 6 (level 9
// takes several times as long on sprite sheets for a few bytes) with the filters libpng chooses
// (none for a palette); no chunk the picture does not need (no pHYs, gAMA or text).
namespace PngWriter {

enum class Layout {
    Palette,         // one byte a pixel, an index into the palette
    Colors,          // one Argb::Color a pixel, written as red, green, blue (alpha dropped)
    ColorsWithAlpha, // one Argb::Color a pixel, written as red, green, blue, alpha
};

struct Picture {
    int width = 0;  // above 0
    int height = 0; // above 0
    Layout layout = Layout::Colors;
    const unsigned char* firstRow = nullptr;
    std::ptrdiff_t rowBytes = 0; // from one row's start to the next's
    // For Layout::Palette: up to 256 entries, 0xAARRGGBB.
    std::span<const std::uint32_t> palette;
};

// The PNG file of picture; nothing when libpng refuses it or memory runs out.
std::optional<std::vector<unsigned char>> encode(const Picture& picture);

// The PNG file of image (with pixels): an Indexed8 picture with a palette as a palette image of
// its palette, an Argb32 one as RGBA, anything else as RGB (an Indexed8 picture without a palette
// in the colours of its colorTable()). Nothing as above.
std::optional<std::vector<unsigned char>> encode(const RasterImage& image);

} // namespace PngWriter
