/*
 * Walks the pixels row by row and collects each distinct colour once: the set tells whether a
 * colour is new, the vector keeps the order. Indexed pixels are first looked up in the colour
 * table.
 */
#include "raster/imagecolors.h"

#include <unordered_set>

namespace ImageColors {

std::optional<std::vector<Argb::Color>> firstSeen(const RasterImage& image, std::size_t limit, Pixels pixels)
{
    const bool indexed = image.layout() == PixelLayout::Indexed8;
    const std::array<Argb::Color, 256> table = indexed ? image.colorTable() : std::array<Argb::Color, 256>{};
    // Rgb32 pixels count as opaque whatever their top byte holds.
    const bool skipTransparent = pixels == Pixels::Opaque && image.layout() != PixelLayout::Rgb32;
    std::vector<Argb::Color> colors;
    std::unordered_set<Argb::Color> seen;
    // Neighbours often share a colour: the previous one is compared before the set is asked.
    Argb::Color previous = 0;
    bool havePrevious = false;
    // A picture without pixels gives an empty list, not nullopt.
    for (int y = 0; image.hasPixels() && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Argb::Color pixel = indexed ? table[image.row(y)[x]] : image.colors(y)[x];
            if (skipTransparent && transparentAlpha(pixel))
                continue;
            const Argb::Color rgb = Argb::opaque(pixel);
            if (havePrevious && rgb == previous)
                continue;
            havePrevious = true;
            previous = rgb;
            if (seen.insert(rgb).second) {
                // Tested before adding, so exactly limit colours still pass: with 256, the 257th
                // new one ends the search.
                if (colors.size() == limit)
                    return std::nullopt;
                colors.push_back(rgb);
            }
        }
    }
    return colors;
}

} // namespace ImageColors
