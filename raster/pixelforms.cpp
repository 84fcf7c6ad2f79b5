/*
 * Turns palette indices into colours in a newly allocated image, row by row because the two
 * strides differ, and hands other pictures straight back.
 */
#include "raster/pixelforms.h"

#include "raster/imagelimits.h"

namespace PixelForms {

RasterImage colors(RasterImage image)
{
    if (!image.hasPixels() || image.layout() != PixelLayout::Indexed8)
        return image;
    const PixelLayout layout = image.transparency == Transparency::None ? PixelLayout::Rgb32 : PixelLayout::Argb32;
    RasterImage colored = ImageLimits::allocate(image.width(), image.height(), layout);
    // All 256 entries are filled, so an index beyond a short palette still reads a valid colour.
    const std::array<Argb::Color, 256> table = image.colorTable();
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* in = image.row(y);
        Argb::Color* out = colored.colors(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = table[in[x]];
    }
    colored.palette = std::move(image.palette);
    colored.transparency = image.transparency;
    // For PaletteEntry this remains an index, although the pixels are now colours.
    colored.key = image.key;
    colored.bitsPerPixel = image.bitsPerPixel;
    return colored;
}

} // namespace PixelForms
