#pragma once

#include "raster/codec.h"
#include "raster/rasterimage.h"

// Pictures of colours brought down by the exact average of the area each pixel of the result
// covers, as thumbnails are made of them.
namespace AreaAverage {

// image (Rgb32 or Argb32, with pixels) brought down to target (each side from 1 to the image's):
// each pixel of the result the average of the part of the image it covers, fractions of pixels
// weighed by their area. Argb32 is averaged premultiplied: the alpha is the average alpha, each
// colour channel the average weighed by the pixels' alpha (so that the colour of transparent
// pixels does not show; 0 for a part that is all transparent), each rounded to the nearest value.
// Rgb32 is averaged as opaque, whatever its alpha bytes say. The result has the image's layout and
// nothing else of it (no palette). Raises as ImageLimits::allocate does.
RasterImage scaled(const RasterImage& image, ImageSides target);

} // namespace AreaAverage
