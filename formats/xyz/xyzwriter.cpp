#include "formats/xyz/xyzwriter.h"

#include "formats/xyz/xyzbodywriter.h"
#include "formats/xyz/xyzerrors.h"
#include "formats/xyz/xyzreader.h"
#include "pixels/imagecolors.h"
#include "pixels/palettemapper.h"
#include "platform/stream.h"

#include <QtEndian>

#include <memory>

namespace XYZWriter {

namespace {

constexpr int MaxSide = 65535;
constexpr int PaletteEntries = 256;
// Pixels are mapped to indices in pieces of this many and handed to the deflater at once.
constexpr qsizetype PiecePixels = 256 * 1024;

QList<QRgb> palette332()
{
    QList<QRgb> entries;
    for (int i = 0; i < PaletteEntries; ++i)
        entries.append(qRgb(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    return entries;
}

void writeChecked(TStream& destination, const void* bytes, qint64 count)
{
    if (destination.write(bytes, count) != count)
        raiseFault(XYZFault::Write);
}

} // namespace

FilePalette filePalette(const QImage& image, const QList<QRgb>& palette)
{
    FilePalette result;
    if (!palette.isEmpty())
        result.entries = palette.first(std::min<qsizetype>(palette.size(), PaletteEntries));
    else
        result.entries = ImageColors::firstSeen(image, PaletteEntries).value_or(QList<QRgb>());
    if (result.entries.isEmpty() && !image.isNull())
        result.entries = palette332();
    result.usable = result.entries.size();
    while (result.entries.size() < PaletteEntries)
        result.entries.append(qRgb(0, 0, 0));
    return result;
}

namespace {

// Raises EXYZWriteError unless the file can hold size and image has that size where it has pixels.
void checkSize(QSize size, const QImage& image)
{
    if (size.width() > MaxSide || size.height() > MaxSide)
        raiseFault(XYZFault::SideTooLong, {QString::number(size.width()), QString::number(size.height())});
    const bool hasPixels = size.width() > 0 && size.height() > 0;
    if (size.width() < 0 || size.height() < 0 || (hasPixels && image.size() != size))
        raiseFault(XYZFault::Write);
}

void writeHeader(TStream& destination, QSize size)
{
    writeChecked(destination, XYZReader::Magic, sizeof XYZReader::Magic);
    uchar side[2];
    qToLittleEndian(quint16(size.width()), side);
    writeChecked(destination, side, 2);
    qToLittleEndian(quint16(size.height()), side);
    writeChecked(destination, side, 2);
}

// The palette, entries beyond those given black.
void writePalette(XYZBodyWriter& body, const QList<QRgb>& entries)
{
    uchar paletteBytes[3 * PaletteEntries] = {};
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), PaletteEntries); ++i) {
        paletteBytes[3 * i] = uchar(qRed(entries[i]));
        paletteBytes[3 * i + 1] = uchar(qGreen(entries[i]));
        paletteBytes[3 * i + 2] = uchar(qBlue(entries[i]));
    }
    body.write(paletteBytes, sizeof paletteBytes);
}

// The palette's bytes and one index for each pixel.
qsizetype bodyBytes(QSize size)
{
    return 3 * PaletteEntries + qsizetype(std::max(size.width(), 0)) * std::max(size.height(), 0);
}

} // namespace

void write(TStream& destination, QSize size, const QImage& source, const QList<QRgb>& palette, int level)
{
    checkSize(size, source);
    QImage image;
    if (size.width() > 0 && size.height() > 0)
        image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const FilePalette file = filePalette(image, palette);

    writeHeader(destination, size);
    XYZBodyWriter body(destination, level, bodyBytes(size));
    writePalette(body, file.entries);
    const qsizetype pixelCount = qsizetype(image.width()) * image.height();
    if (pixelCount > 0) {
        PaletteMapper mapper(file.entries.first(file.usable));
        // Format_RGB32 rows are 4 x width bytes with no padding: the pixels are one run.
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constBits());
        const auto indices = std::make_unique<uchar[]>(size_t(std::min(pixelCount, PiecePixels)));
        for (qsizetype done = 0; done < pixelCount;) {
            const qsizetype count = std::min(pixelCount - done, PiecePixels);
            mapper.map(pixels + done, indices.get(), count);
            body.write(indices.get(), count);
            done += count;
        }
    }
    body.finish();
}

void writeIndexed(TStream& destination, QSize size, const QImage& indices, const QList<QRgb>& palette,
                  int level)
{
    checkSize(size, indices);
    const bool hasPixels = size.width() > 0 && size.height() > 0;
    if ((hasPixels && indices.format() != QImage::Format_Indexed8) || palette.size() > PaletteEntries)
        raiseFault(XYZFault::Write);

    writeHeader(destination, size);
    XYZBodyWriter body(destination, level, bodyBytes(size));
    writePalette(body, palette);
    if (hasPixels) {
        for (int y = 0; y < size.height(); ++y)
            body.write(indices.constScanLine(y), size.width());
    }
    body.finish();
}

} // namespace XYZWriter
