#pragma once

#include "raster/rasterimage.h"

#include <cstddef>
#include <optional>
#include <vector>

// Counting the colours of a picture: the one place that lists which RGB values a picture uses.
namespace ImageColors {

// Which pixels count.
enum class Pixels {
    All,    // every pixel, its alpha ignored
    Opaque, // only pixels whose alpha is at least one half (128 or more)
};

// The distinct RGB values (alpha set to 0xFF) of image's pixels (Rgb32 or Argb32; an Indexed8
// picture by its indices' colours) in the order they first occur, rows top to bottom, or
// nothing when there are more than limit of them.
std::optional<std::vector<Argb::Color>> firstSeen(const RasterImage& image, std::size_t limit,
                                                  Pixels pixels = Pixels::All);

// Whether a pixel of alpha counts as transparent for a format that has no alpha: below one half.
inline bool transparentAlpha(Argb::Color color) { return Argb::alpha(color) < 128; }

} // namespace ImageColors
