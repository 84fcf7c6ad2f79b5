#include "formats/xyz/xyzwriter.h"

#include "formats/xyz/xyzerrors.h"
#include "imaging/palettemapper.h"
#include "platform/compressionstream.h"
#include "platform/stream.h"

#include <QtEndian>

#include <memory>
#include <unordered_set>

namespace XYZWriter {

namespace {

constexpr int MaxSide = 65535;
constexpr int PaletteEntries = 256;
// Pixels are mapped to indices in pieces of this many and handed to the deflater at once.
constexpr qsizetype PiecePixels = 256 * 1024;

// The image's colours in the order they first occur, or nothing when there are more than 256.
QList<QRgb> ownColors(const QImage& image)
{
    QList<QRgb> colors;
    std::unordered_set<QRgb> seen;
    QRgb previous = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = row[x] | ~RGB_MASK;
            if ((x > 0 || y > 0) && rgb == previous)
                continue;
            previous = rgb;
            if (seen.insert(rgb).second) {
                if (colors.size() == PaletteEntries)
                    return {};
                colors.append(rgb);
            }
        }
    }
    return colors;
}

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
        raiseXYZFault(XYZFault::Write);
}

} // namespace

FilePalette filePalette(const QImage& image, const QList<QRgb>& palette)
{
    FilePalette result;
    if (!palette.isEmpty())
        result.entries = palette.first(std::min<qsizetype>(palette.size(), PaletteEntries));
    else
        result.entries = ownColors(image);
    if (result.entries.isEmpty() && !image.isNull())
        result.entries = palette332();
    result.usable = result.entries.size();
    while (result.entries.size() < PaletteEntries)
        result.entries.append(qRgb(0, 0, 0));
    return result;
}

void write(TStream& destination, QSize size, const QImage& source, const QList<QRgb>& palette, int zlibLevel)
{
    const bool hasPixels = size.width() > 0 && size.height() > 0;
    if (size.width() < 0 || size.height() < 0 || size.width() > MaxSide || size.height() > MaxSide
        || (hasPixels && source.size() != size))
        raiseXYZFault(XYZFault::Write);
    QImage image;
    if (hasPixels)
        image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const FilePalette file = filePalette(image, palette);

    writeChecked(destination, "XYZ1", 4);
    uchar side[2];
    qToLittleEndian(quint16(size.width()), side);
    writeChecked(destination, side, 2);
    qToLittleEndian(quint16(size.height()), side);
    writeChecked(destination, side, 2);

    TCompressionStream body(destination, zlibLevel);
    uchar paletteBytes[3 * PaletteEntries];
    for (int i = 0; i < PaletteEntries; ++i) {
        paletteBytes[3 * i] = uchar(qRed(file.entries[i]));
        paletteBytes[3 * i + 1] = uchar(qGreen(file.entries[i]));
        paletteBytes[3 * i + 2] = uchar(qBlue(file.entries[i]));
    }
    if (body.write(paletteBytes, sizeof paletteBytes) != qint64(sizeof paletteBytes))
        raiseXYZFault(XYZFault::Write);

    const qsizetype pixelCount = qsizetype(image.width()) * image.height();
    if (pixelCount > 0) {
        PaletteMapper mapper(file.entries.first(file.usable));
        // Format_RGB32 rows are 4 x width bytes with no padding: the pixels are one run.
        const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constBits());
        const auto indices = std::make_unique<uchar[]>(size_t(std::min(pixelCount, PiecePixels)));
        for (qsizetype done = 0; done < pixelCount;) {
            const qsizetype count = std::min(pixelCount - done, PiecePixels);
            mapper.map(pixels + done, indices.get(), count);
            if (body.write(indices.get(), count) != count)
                raiseXYZFault(XYZFault::Write);
            done += count;
        }
    }
    body.finish();
}

void writeIndexed(TStream& destination, const QImage& image, int zlibLevel)
{
    if (image.format() != QImage::Format_Indexed8 || image.width() > MaxSide || image.height() > MaxSide)
        raiseXYZFault(XYZFault::Write);
    writeChecked(destination, "XYZ1", 4);
    uchar side[2];
    qToLittleEndian(quint16(image.width()), side);
    writeChecked(destination, side, 2);
    qToLittleEndian(quint16(image.height()), side);
    writeChecked(destination, side, 2);

    TCompressionStream body(destination, zlibLevel);
    uchar paletteBytes[3 * PaletteEntries] = {};
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), PaletteEntries); ++i) {
        paletteBytes[3 * i] = uchar(qRed(table[i]));
        paletteBytes[3 * i + 1] = uchar(qGreen(table[i]));
        paletteBytes[3 * i + 2] = uchar(qBlue(table[i]));
    }
    if (body.write(paletteBytes, sizeof paletteBytes) != qint64(sizeof paletteBytes))
        raiseXYZFault(XYZFault::Write);
    for (int y = 0; y < image.height(); ++y) {
        if (body.write(image.constScanLine(y), image.width()) != image.width())
            raiseXYZFault(XYZFault::Write);
    }
    body.finish();
}

} // namespace XYZWriter
