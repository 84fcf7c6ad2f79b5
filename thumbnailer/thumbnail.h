#pragma once

#include "raster/codec.h"
#include "raster/rasterimage.h"

// What vistrel-xyz-thumbnailer does between reading a picture and writing its PNG: how large the
// thumbnail is and how the picture is brought down to it, every pixel averaged into it.
namespace Thumbnail {

// The size of the thumbnail of a picture of this size: the longer side brought down to longestPx
// with the aspect kept (the other side rounded, at least 1), never enlarged.
ImageSides fittedSides(ImageSides picture, int longestPx);

// The thumbnail of fittedSides() of a picture with pixels, as the codecs read it:
//  - Indexed8 whose transparency is None (an XYZ file): opaque Rgb32 straight from the indices
//    (indexedthumbnail.h);
//  - Rgb32, Argb32 and Indexed8 with transparency (its palette's alpha kept, as Argb32): by the
//    exact average of the area each thumbnail pixel covers, alpha weighed (areaaverage.h), in the
//    picture's layout.
// A picture no larger than longestPx comes back in its size, an indexed one in colours. Raises as
// ImageLimits::allocate does.
RasterImage scaledDown(RasterImage picture, int longestPx);

} // namespace Thumbnail
