#include "tools/quantizer.h"

#include "pixels/imagecolors.h"
#include "pixels/palettemapper.h"
#include "tools/convertererrors.h"

#include <libimagequant.h>

#include <array>
#include <memory>

namespace Quantizer {

namespace {

struct AttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// The pixels as RGBA bytes in the order the library reads them: opaque, or with
// transparentAtZero each pixel either opaque or fully transparent black.
QImage libraryInput(const QImage& image, bool transparentAtZero)
{
    if (!transparentAtZero)
        return image.convertToFormat(QImage::Format_RGBX8888);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            row[x] = ImageColors::transparentAlpha(row[x]) ? 0 : row[x] | ~RGB_MASK;
    }
    return argb.convertToFormat(QImage::Format_RGBA8888);
}

// Index 0 for the transparent pixels, the library's opaque entries after it in its order. The
// library keeps one fully transparent entry (a fixed colour); an opaque pixel that dithering
// put on a transparent entry takes the nearest opaque one instead.
void moveTransparentToZero(QImage& indexed, const QImage& rgba, const liq_palette& palette)
{
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    std::array<int, 256> moved;
    moved.fill(-1);
    for (unsigned i = 0; i < palette.count; ++i) {
        const liq_color c = palette.entries[i];
        if (c.a >= 128) {
            moved[i] = int(table.size());
            table.append(qRgb(c.r, c.g, c.b));
        }
    }
    const QList<QRgb> opaque = table.mid(1);
    for (int y = 0; y < indexed.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        const uchar* source = rgba.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const uchar* px = source + 4 * x;
            if (px[3] == 0)
                line[x] = 0;
            else if (moved[line[x]] >= 0)
                line[x] = uchar(moved[line[x]]);
            else
                line[x] = uchar(1 + PaletteMapper::nearest(opaque, qRgb(px[0], px[1], px[2])));
        }
    }
    indexed.setColorTable(table);
}

} // namespace

QImage toPalette(const QImage& image, const Options& options)
{
    const QImage rgba = libraryInput(image, options.transparentAtZero);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    std::unique_ptr<liq_image, ImageDeleter> input(
        liq_image_create_rgba(attr.get(), rgba.constBits(), rgba.width(), rgba.height(), 0));
    if (!input)
        raiseFault(ConverterFault::QuantizeFailed);
    if (options.transparentAtZero && liq_image_add_fixed_color(input.get(), liq_color{0, 0, 0, 0}) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    liq_result* quantized = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &quantized) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);
    if (liq_set_dithering_level(result.get(), options.dither) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);

    QImage indexed(rgba.width(), rgba.height(), QImage::Format_Indexed8);
    std::vector<unsigned char> pixels(size_t(rgba.width()) * size_t(rgba.height()));
    if (liq_write_remapped_image(result.get(), input.get(), pixels.data(), pixels.size()) != LIQ_OK)
        raiseFault(ConverterFault::QuantizeFailed);
    for (int y = 0; y < indexed.height(); ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(indexed.width()), indexed.width(), indexed.scanLine(y));
    const liq_palette* palette = liq_get_palette(result.get());
    if (options.transparentAtZero) {
        moveTransparentToZero(indexed, rgba, *palette);
        return indexed;
    }
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    indexed.setColorTable(table);
    return indexed;
}

} // namespace Quantizer
