#pragma once

#include "raster/rasterimage.h"

#include <span>

// The ICO file format: a directory of images, each a DIB (pixels followed by a 1-bit AND mask)
// or a PNG file.
namespace IcoFormat {

// The directory's image closest to 32 x 32 (least sum of the differences in width and height;
// among equals the one with more bits per pixel, then the first), as Argb32: a PNG image
// with its own transparency, a DIB of 32 bits with an alpha of its own with that alpha, any
// other DIB (of every header size, bit count and bitfields, but not RLE) with its AND mask as
// alpha. Fewer than 6 bytes, a directory or image running past the end of the file, or
// a DIB shorter than its pixels and mask raise EReadError "Stream-Lesefehler"; a type field
// above 1, no images or an image that cannot be decoded raise EInvalidGraphic
// "Ungültiges Symbol"; a size beyond ImageLimits raises EOutOfResources.
RasterImage read(std::span<const unsigned char> file);

} // namespace IcoFormat
