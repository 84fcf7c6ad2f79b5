#pragma once

#include "raster/rasterimage.h"

#include <cstdint>
#include <vector>

// The run-length codes of RLE8 and RLE4 DIBs. Codes come in byte pairs: a count above 0 with a
// value repeats the value (RLE4: its two nibbles in turn) count times; 0 then 0 ends the line,
// 0 then 1 ends the bitmap, 0 then 2 with two more bytes moves right and up by them, and 0 then
// n above 2 takes the next n indices as they stand (RLE4: n nibbles), padded to an even number
// of bytes. Rows run bottom-up in file order.
namespace DibRle {

// Runs through the codes (size bytes) of a picture of width x rows pixels without writing
// anything, so that a picture is allocated only for codes that make one. Codes that end before
// the end of the bitmap and before the last row is complete raise EReadError
// "Stream-Lesefehler". Costs one pass over the codes.
void check(const unsigned char* codes, std::int64_t size, std::int64_t width, std::int64_t rows, bool nibbles);

// Writes the pixels of the codes into image (Rgb32, its size the picture's), each index
// coloured from colors (256 entries). Pixels the codes skip (a move, an end of line, the end of
// the bitmap) take colors[0]; runs past the end of a row are clipped. Raises as check() does.
void expand(const unsigned char* codes, std::int64_t size, bool nibbles, const Argb::Color* colors, RasterImage& image);

} // namespace DibRle
