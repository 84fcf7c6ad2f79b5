#pragma once

#include "raster/codec.h"
#include "raster/rasterimage.h"

// Thumbnails of opaque palette pictures, straight from their indices: every pixel is averaged
// into the thumbnail, whole blocks of pixels first (the blocks that fit whole), then the blocks by
// the area each thumbnail pixel covers (areaaverage.h).
namespace IndexedThumbnail {

// The thumbnail of target (each side from 1 to the picture's) of an Indexed8 picture with pixels,
// its colours through colorTable() with their alpha ignored: opaque Rgb32. Raises as
// ImageLimits::allocate does.
RasterImage scaledDown(const RasterImage& picture, ImageSides target);

} // namespace IndexedThumbnail
