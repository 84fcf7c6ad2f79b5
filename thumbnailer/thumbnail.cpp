/*
 * Fixes the target size first, then picks the cheapest way to it: opaque indices are averaged
 * directly, everything else is turned into colours and averaged by area only if the size changes.
 */
#include "thumbnailer/thumbnail.h"

#include "raster/pixelforms.h"
#include "thumbnailer/areaaverage.h"
#include "thumbnailer/indexedthumbnail.h"

#include <algorithm>
#include <cmath>

namespace Thumbnail {

ImageSides fittedSides(ImageSides picture, int longestPx)
{
    const int longest = std::max(picture.width, picture.height);
    if (longest <= longestPx || picture.width <= 0 || picture.height <= 0)
        return picture;
    // 4000 x 3000 at 256 gives 0.064, hence 256 x 192; 4000 x 3 would round to a height of 0,
    // which the lower bound lifts to 1.
    const double scale = double(longestPx) / longest;
    return {std::max(1, int(std::lround(picture.width * scale))), std::max(1, int(std::lround(picture.height * scale)))};
}

RasterImage scaledDown(RasterImage picture, int longestPx)
{
    const ImageSides sides{picture.width(), picture.height()};
    const ImageSides target = fittedSides(sides, longestPx);
    const bool opaqueIndices = picture.layout() == PixelLayout::Indexed8 && picture.transparency == Transparency::None;
    if (opaqueIndices && target != sides)
        return IndexedThumbnail::scaledDown(picture, target);
    // Colours for the rest, palette pictures that leave pixels out among them: their palette's
    // alpha is averaged with the pixels.
    picture = PixelForms::colors(std::move(picture));
    // Tested after the conversion, so that an indexed picture keeping its size still comes back in
    // colours.
    if (target == sides)
        return picture;
    return AreaAverage::scaled(picture, target);
}

} // namespace Thumbnail
