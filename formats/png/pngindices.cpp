/*
 * Reads a palette picture in two passes over the same bytes. The chunk check fills a Layout with
 * the sides, the palette and its alphas; the decoder then writes the indices straight into the
 * image's rows. The colour table comes from the Layout and is attached last, once no index reaches
 * beyond it.
 */
#include "formats/png/pngindices.h"

#include "formats/png/pngbytesource.h"
#include "formats/png/pngchunks.h"
#include "formats/png/pngdecoder.h"
#include "imaging/imagelimits.h"
#include "platform/stream.h"

#include <vector>

namespace PngIndices {

namespace {

QList<QRgb> colorTable(const PngChunks::Layout& layout)
{
    QList<QRgb> table;
    const std::size_t entries = layout.palette.size() / 3;
    for (std::size_t i = 0; i < entries; ++i) {
        // The alphas may be fewer than the entries: with 3 entries and alphas 0 and 128, the third
        // entry gets 255.
        const int alpha = layout.hasTransparency && i < layout.transparency.size() ? layout.transparency[i] : 255;
        table.append(qRgba(layout.palette[3 * i], layout.palette[3 * i + 1], layout.palette[3 * i + 2], alpha));
    }
    return table;
}

} // namespace

QImage read(TStream& stream)
{
    const qint64 fileStart = stream.position();
    if (stream.remaining() > ImageLimits::MaxFileBytes)
        return {};
    PngChunks::Layout layout;
    if (PngChunks::check(stream, layout) || layout.colorType != PngChunks::Palette
        || !ImageLimits::fits(layout.width, layout.height))
        return {};

    // The check has moved the position, and the decoder needs the file from its first byte again.
    stream.seek(fileStart, TStream::Origin::Begin);
    PngByteSource source(stream);
    PngDecoder::SessionGuard guard;
    if (!PngDecoder::readHeader(guard.session, source, PngDecoder::Output::PaletteIndices))
        return {};
    QImage image = ImageLimits::allocate(layout.width, layout.height, QImage::Format_Indexed8);
    // QImage pads a row to a multiple of 4 bytes (5 pixels take 8), so each row's start is asked
    // for.
    std::vector<std::uint8_t*> rows(layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        rows[y] = image.scanLine(int(y));
    if (!PngDecoder::readPixels(guard.session, rows.data(), layout.height))
        return {};

    const QList<QRgb> table = colorTable(layout);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= table.size())
                return {};
        }
    }
    image.setColorTable(table);
    return image;
}

} // namespace PngIndices
