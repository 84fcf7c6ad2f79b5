#pragma once

#include "raster/rasterimage.h"

#include <span>
#include <vector>

// Writing a BMP file with a 40-byte info header.
namespace BmpWriter {

// A BMP file of the image (any layout, alpha dropped): 1 bit per pixel for a monochrome image of
// at most two palette colours, 8 bits with the palette when every pixel is a palette colour,
// else 24 bits. Empty for a picture without pixels. Raises as ImageLimits::allocate does.
std::vector<unsigned char> write(const RasterImage& image, std::span<const Argb::Color> palette, bool monochrome);

} // namespace BmpWriter
