#include "tools/quantizer.h"

#include "tools/convertererrors.h"

#include <libimagequant.h>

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

} // namespace

QImage toPalette(const QImage& image)
{
    // Opaque RGBA bytes in the order the library reads them.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBX8888);
    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        raiseConverterFault(ConverterFault::QuantizeFailed);
    std::unique_ptr<liq_image, ImageDeleter> input(
        liq_image_create_rgba(attr.get(), rgba.constBits(), rgba.width(), rgba.height(), 0));
    liq_result* quantized = nullptr;
    if (!input || liq_image_quantize(input.get(), attr.get(), &quantized) != LIQ_OK)
        raiseConverterFault(ConverterFault::QuantizeFailed);
    std::unique_ptr<liq_result, ResultDeleter> result(quantized);

    QImage indexed(rgba.width(), rgba.height(), QImage::Format_Indexed8);
    std::vector<unsigned char> pixels(size_t(rgba.width()) * size_t(rgba.height()));
    if (liq_write_remapped_image(result.get(), input.get(), pixels.data(), pixels.size()) != LIQ_OK)
        raiseConverterFault(ConverterFault::QuantizeFailed);
    const liq_palette* palette = liq_get_palette(result.get());
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i)
        table.append(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    indexed.setColorTable(table);
    for (int y = 0; y < indexed.height(); ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(indexed.width()), indexed.width(), indexed.scanLine(y));
    return indexed;
}

} // namespace Quantizer
