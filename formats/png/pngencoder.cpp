/*
 * Picks a PNG layout for a QImage, converts the pixels when needed and passes PngWriter a view of
 * them, copying the encoded bytes into a QByteArray.
 */
#include "formats/png/pngencoder.h"

#include "formats/png/pngwriter.h"

#include <algorithm>

namespace PngEncoder {

std::optional<QByteArray> encode(const QImage& image)
{
    QImage pixels;
    PngWriter::Picture picture;
    // Declared at function scope because picture.palette only points into it and must stay valid
    // until encode returns.
    QList<QRgb> table;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0) {
        pixels = image;
        table = image.colorTable();
        picture.layout = PngWriter::Layout::Palette;
        picture.palette = std::span<const std::uint32_t>(table.constData(), size_t(table.size()));
    } else if (image.hasAlphaChannel()) {
        pixels = image.convertToFormat(QImage::Format_RGBA8888);
        picture.layout = PngWriter::Layout::Rgba;
    } else {
        pixels = image.convertToFormat(QImage::Format_RGB888);
        picture.layout = PngWriter::Layout::Rgb;
    }
    // Catches a failed conversion as well as a null input.
    if (pixels.isNull())
        return std::nullopt;
    picture.width = pixels.width();
    picture.height = pixels.height();
    picture.firstRow = pixels.constBits();
    // Rows are padded to 4 bytes: 5 RGB888 pixels take 15 bytes, but the stride is 16.
    picture.rowBytes = pixels.bytesPerLine();
    const std::optional<std::vector<unsigned char>> encoded = PngWriter::encode(picture);
    if (!encoded)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(encoded->data()), qsizetype(encoded->size()));
}

} // namespace PngEncoder
