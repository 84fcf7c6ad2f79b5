#pragma once

#include "raster/rasterimage.h"

// Pictures brought from one layout to another.
namespace PixelForms {

// The picture in colours: an Indexed8 picture's indices through its colorTable(), as Argb32
// where its transparency is not None and Rgb32 otherwise, its palette and transparency kept; a
// picture of colours as it is. Raises as ImageLimits::allocate does.
RasterImage colors(RasterImage image);

} // namespace PixelForms
