#pragma once

#include "raster/rasterimage.h"

#include <cstdint>
#include <vector>

class TStream;

// Reading a BMP file: the 14-byte file header followed by a DIB (DibHeader, DibDecoder).
namespace BmpFormat {

inline constexpr std::int64_t FileHeaderBytes = 14;

struct Bitmap {
    RasterImage image; // Rgb32 unless Options ask otherwise, without pixels for an empty file
    std::vector<Argb::Color> palette;
    int bitCount = 0; // bits per pixel as stored, 0 for an empty file
    bool monochrome = false;
};

// Reads the BMP file that the stream holds from its position to its end; the pixel rows go
// from the stream into the image in pieces. 0 bytes give an empty bitmap; 1 to 13 bytes, a
// header or colour table cut short, pixel data shorter than the header promises and RLE data
// that ends early raise EReadError "Stream-Lesefehler"; no "BM" or a header that is refused
// raise EInvalidGraphic "Bitmap ist ungültig"; a size beyond ImageLimits raises
// EOutOfResources. Nothing is allocated for the picture before all of this has been checked.
Bitmap read(TStream& stream);

// What a reader other than the bitmap kind may ask for besides the colours.
struct Options {
    // Pixels of 8 bits or fewer come as their colour-table indices: Indexed8 over the palette
    // (an index beyond it stands for black), and RLE gaps index 0 (drawn in entry 0's colour).
    bool indices = false;
    // The alpha of a header with an alpha mask is kept: Argb32 (DibDecoder::Alpha::Masked),
    // unless every pixel's alpha is 0: such a bitmap is opaque, Rgb32.
    bool alpha = false;
};
Bitmap read(TStream& stream, const Options& options);

} // namespace BmpFormat
