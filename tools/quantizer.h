#pragma once

#include "raster/rasterimage.h"

// Colour reduction through libimagequant: a picture of any number of colours becomes an indexed
// picture (Indexed8) of at most 256. Raises EQuantizeFailed when the library refuses, and as
// ImageLimits::allocate does.
namespace Quantizer {

struct Options {
    // Floyd-Steinberg dithering of the remapped pixels, 0 (none) to 1 (full, the library's own
    // default).
    float dither = 1.0f;
    // Pixels whose alpha is below one half all take index 0, which no other pixel takes; its
    // colour is left for the caller to choose. Otherwise alpha is ignored and the palette is
    // opaque.
    bool transparentAtZero = false;
};

// image: Rgb32 or Argb32, or Indexed8 over a palette that covers its indices.
RasterImage toPalette(const RasterImage& image, const Options& options = Options());

} // namespace Quantizer
