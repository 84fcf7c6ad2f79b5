#include "formats/bmp/bmpwriter.h"

#include "formats/dib/dibheader.h"
#include "pixels/bytefields.h"

#include <QHash>

#include <cstring>

namespace BmpWriter {

namespace {

using ByteFields::append16;
using ByteFields::append32;

constexpr qint64 FileHeaderBytes = 14;
constexpr qint64 InfoHeaderBytes = 40;
constexpr quint32 PixelsPerMetreAt96Dpi = 3780;

} // namespace

QByteArray write(const QImage& source, const QList<QRgb>& palette, bool monochrome)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const qint64 width = image.width();
    const qint64 height = image.height();

    // Palette indices when every pixel is a palette colour (the first entry of a colour wins).
    QByteArray indices;
    if (!palette.isEmpty() && palette.size() <= 256) {
        QHash<QRgb, int> indexOf;
        for (int i = palette.size() - 1; i >= 0; --i)
            indexOf.insert(palette[i] & RGB_MASK, i);
        indices.resize(width * height);
        bool complete = true;
        for (qint64 y = 0; y < height && complete; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
            for (qint64 x = 0; x < width; ++x) {
                const auto found = indexOf.constFind(line[x] & RGB_MASK);
                if (found == indexOf.constEnd()) {
                    complete = false;
                    break;
                }
                indices[y * width + x] = char(found.value());
            }
        }
        if (!complete)
            indices.clear();
    }

    const bool indexed = !indices.isEmpty();
    const int bitCount = !indexed ? 24 : monochrome && palette.size() <= 2 ? 1 : 8;
    const qint64 paletteBytes = indexed ? 4 * palette.size() : 0;
    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    const qint64 offBits = FileHeaderBytes + InfoHeaderBytes + paletteBytes;
    const qint64 fileBytes = offBits + stride * height;

    QByteArray out;
    out.reserve(fileBytes);
    out.append("BM", 2);
    append32(out, quint32(fileBytes));
    append32(out, 0);
    append32(out, quint32(offBits));
    append32(out, InfoHeaderBytes);
    append32(out, quint32(width));
    append32(out, quint32(height));
    append16(out, 1);
    append16(out, quint16(bitCount));
    append32(out, DibHeader::CompressionRgb);
    append32(out, quint32(stride * height));
    append32(out, PixelsPerMetreAt96Dpi);
    append32(out, PixelsPerMetreAt96Dpi);
    append32(out, indexed ? quint32(palette.size()) : 0);
    append32(out, 0);
    if (indexed) {
        for (QRgb color : palette) {
            const char entry[4] = {char(qBlue(color)), char(qGreen(color)), char(qRed(color)), 0};
            out.append(entry, 4);
        }
    }

    QByteArray row(stride, '\0');
    for (qint64 y = height - 1; y >= 0; --y) {
        row.fill('\0');
        auto* dst = reinterpret_cast<uchar*>(row.data());
        if (bitCount == 24) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
            for (qint64 x = 0; x < width; ++x) {
                dst[3 * x] = uchar(qBlue(line[x]));
                dst[3 * x + 1] = uchar(qGreen(line[x]));
                dst[3 * x + 2] = uchar(qRed(line[x]));
            }
        } else {
            const auto* src = reinterpret_cast<const uchar*>(indices.constData() + y * width);
            if (bitCount == 8) {
                std::memcpy(dst, src, size_t(width));
            } else {
                for (qint64 x = 0; x < width; ++x) {
                    if (src[x] != 0)
                        dst[x / 8] |= uchar(0x80 >> (x % 8));
                }
            }
        }
        out.append(row);
    }
    return out;
}

} // namespace BmpWriter
