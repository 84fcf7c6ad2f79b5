/*
 * Reduces a picture to at most 256 colours by passing its pixels through libimagequant. The
 * picture is unpacked to RGBA bytes, quantized and remapped to indices, and the library's palette
 * is then copied into the result. With transparentAtZero the library also gets a fixed transparent
 * colour, and its indices are renumbered afterwards so that 0 means transparent. The library's
 * objects sit in unique_ptrs, so a fault raised midway still releases them.
 */
#include "tools/quantizer.h"

#include "raster/imagecolors.h"
#include "raster/imagelimits.h"
#include "raster/palettemapper.h"
#include "tools/convertererrors.h"
#include "tools/imagequant.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace Quantizer {

namespace {

// The deleters go through the same function table that creates the objects; unique_ptr does not
// call them for null.
struct AttrDeleter {
    void operator()(liq_attr* p) const { ImageQuant::functions().attrDestroy(p); }
};
struct ImageDeleter {
    void operator()(liq_image* p) const { ImageQuant::functions().imageDestroy(p); }
};
struct ResultDeleter {
    void operator()(liq_result* p) const { ImageQuant::functions().resultDestroy(p); }
};

// The pixels as the red, green, blue and alpha bytes the library reads, row after row: opaque,
// or with transparentAtZero each pixel either opaque or fully transparent black.
std::vector<unsigned char> libraryInput(const RasterImage& image, bool transparentAtZero)
{
    const bool indexed = image.layout() == PixelLayout::Indexed8;
    const std::array<Argb::Color, 256> table = image.colorTable();
    std::vector<unsigned char> rgba(std::size_t(image.width()) * std::size_t(image.height()) * 4);
    unsigned char* out = rgba.data();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, out += 4) {
            const Argb::Color pixel = indexed ? table[image.row(y)[x]] : image.colors(y)[x];
            // The 0 is transparent black, the very colour toPalette() adds as fixed. With alpha
            // either 0 or 255, moveTransparentToZero() can tell the two kinds of pixel apart by
            // the alpha byte alone.
            const Argb::Color color =
                transparentAtZero && ImageColors::transparentAlpha(pixel) ? 0 : Argb::opaque(pixel);
            out[0] = static_cast<unsigned char>(Argb::red(color));
            out[1] = static_cast<unsigned char>(Argb::green(color));
            out[2] = static_cast<unsigned char>(Argb::blue(color));
            out[3] = static_cast<unsigned char>(Argb::alpha(color));
        }
    }
    return rgba;
}

// Index 0 for the transparent pixels, the library's opaque entries after it in its order. The
// library keeps one fully transparent entry (a fixed colour); an opaque pixel that dithering
// put on a transparent entry takes the nearest opaque one instead.
void moveTransparentToZero(RasterImage& indexed, const std::vector<unsigned char>& rgba, const liq_palette& palette)
{
    std::vector<Argb::Color> table{Argb::rgba(0, 0, 0, 0)};
    // The new index of each library entry, or -1 for one that is not kept. For the entries red,
    // blue, transparent it becomes 1, 2, -1, and table holds transparent, red, blue.
    std::array<int, 256> moved;
    moved.fill(-1);
    for (unsigned i = 0; i < palette.count; ++i) {
        const liq_color c = palette.entries[i];
        if (c.a >= 128) {
            moved[i] = int(table.size());
            table.push_back(Argb::rgb(c.r, c.g, c.b));
        }
    }
    // Leaves out entry 0 so that nearest() cannot choose it; the 1 added to its answer below makes
    // up for the shift.
    const std::span<const Argb::Color> opaque = std::span(table).subspan(1);
    const unsigned char* px = rgba.data();
    for (int y = 0; y < indexed.height(); ++y) {
        unsigned char* line = indexed.row(y);
        for (int x = 0; x < indexed.width(); ++x, px += 4) {
            // The input pixel decides transparency, not the entry the library chose, so a
            // transparent pixel put on an opaque entry still gets 0. The new indices fit a byte as
            // long as at most 255 of the entries are opaque.
            if (px[3] == 0)
                line[x] = 0;
            else if (moved[line[x]] >= 0)
                line[x] = static_cast<unsigned char>(moved[line[x]]);
            else
                line[x] = static_cast<unsigned char>(
                    1 + PaletteMapper::nearest(opaque, Argb::rgb(px[0], px[1], px[2])));
        }
    }
    // Moved only after the loop, because opaque is a view into table.
    indexed.palette = std::move(table);
}

} // namespace

RasterImage toPalette(const RasterImage& image, const Options& options)
{
    const ImageQuant::Functions& liq = ImageQuant::functions();
    // Declared before the library's objects and so destroyed after them: the library image refers
    // to these bytes without copying them, and remapping reads them again.
    const std::vector<unsigned char> rgba = libraryInput(image, options.transparentAtZero);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq.attrCreate());
    if (!attr || liq.setMaxColors(attr.get(), 256) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    std::unique_ptr<liq_image, ImageDeleter> input(
        liq.imageCreateRgba(attr.get(), rgba.data(), image.width(), image.height(), 0));
    if (!input)
        raiseFault(ConverterFault::QuantizeFailed);
    // Added before quantizing, so that the palette is built with the transparent colour among its
    // 256 entries.
    if (options.transparentAtZero && liq.imageAddFixedColor(input.get(), liq_color{0, 0, 0, 0}) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    liq_result* quantized = nullptr;
    if (liq.imageQuantize(input.get(), attr.get(), &quantized) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    // Takes ownership only after the call has succeeded; until then quantized is null.
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);
    // Must come before the remapping, which is the step that dithers.
    if (liq.setDitheringLevel(result.get(), options.dither) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);

    RasterImage indexed = ImageLimits::allocate(image.width(), image.height(), PixelLayout::Indexed8);
    // The library writes the indices packed, width bytes a row. Copying them row by row through
    // row(y) assumes nothing about how far apart the rows of the picture lie.
    std::vector<unsigned char> pixels(std::size_t(image.width()) * std::size_t(image.height()));
    if (liq.writeRemappedImage(result.get(), input.get(), pixels.data(), pixels.size()) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    for (int y = 0; y < indexed.height(); ++y)
        std::copy_n(pixels.data() + std::size_t(y) * std::size_t(indexed.width()), indexed.width(), indexed.row(y));
    // Asked for after the remapping, since libimagequant may still adjust the palette while it
    // remaps.
    const liq_palette* palette = liq.getPalette(result.get());
    if (options.transparentAtZero) {
        moveTransparentToZero(indexed, rgba, *palette);
        return indexed;
    }
    for (unsigned i = 0; i < palette->count; ++i)
        indexed.palette.push_back(Argb::rgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    return indexed;
}

} // namespace Quantizer
