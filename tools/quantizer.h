#pragma once

#include <QImage>

// Colour reduction through libimagequant: an image of any number of colours becomes an indexed
// image of at most 256 (Format_Indexed8). Raises EQuantizeFailed when the library refuses.
namespace Quantizer {

struct Options {
    // Floyd-Steinberg dithering of the remapped pixels, 0 (none) to 1 (full, the library's own
    // default).
    float dither = 1.0f;
    // Pixels whose alpha is below one half all take index 0, which no other pixel takes; its
    // colour is left for the caller to choose. Otherwise alpha is ignored and the colour table
    // is opaque.
    bool transparentAtZero = false;
};

QImage toPalette(const QImage& image, const Options& options = Options());

} // namespace Quantizer
