#include "formats/bmp/bmpformat.h"

#include "formats/dib/dibdecoder.h"
#include "imaging/imagelimits.h"
#include "imaging/imagingfaults.h"
#include "pixels/bytefields.h"
#include "platform/platformfaults.h"
#include "platform/stream.h"

#include <QByteArray>

#include <algorithm>

// BMP file header, 14 bytes, little-endian: "BM", file size (u32), two reserved u16, bfOffBits
// (u32), the offset of the pixel data from the start of the file. The DIB follows.

namespace BmpFormat {

namespace {

// The file header and the longest DIB header (124 bytes), masks and colour table.
constexpr qint64 MaxHeadBytes = FileHeaderBytes + 124 + 12 + 256 * 4;

// A colour table whose entry i is the colour 0xFF0000ii: decoded through it, each pixel's blue
// byte is its index.
QList<QRgb> identityPalette()
{
    QList<QRgb> entries;
    for (int i = 0; i < 256; ++i)
        entries.append(0xFF000000u | quint32(i));
    return entries;
}

QImage indicesOf(const QImage& decoded, const QList<QRgb>& palette)
{
    QImage indexed = ImageLimits::allocate(decoded.width(), decoded.height(), QImage::Format_Indexed8);
    int largest = -1;
    for (int y = 0; y < decoded.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < decoded.width(); ++x) {
            out[x] = uchar(qBlue(in[x]));
            largest = std::max(largest, int(out[x]));
        }
    }
    QList<QRgb> table = palette;
    while (table.size() <= largest)
        table.append(qRgb(0, 0, 0));
    indexed.setColorTable(table);
    return indexed;
}

} // namespace

Bitmap read(TStream& stream)
{
    return read(stream, Options());
}

Bitmap read(TStream& stream, const Options& options)
{
    const qint64 start = stream.position();
    const qint64 size = stream.remaining();
    if (size == 0)
        return {};
    if (size < FileHeaderBytes)
        raiseFault(PlatformFault::Read);
    QByteArray head(std::min(size, MaxHeadBytes), '\0');
    stream.readBuffer(head.data(), head.size());
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (bytes[0] != 'B' || bytes[1] != 'M')
        raiseFault(ImagingFault::InvalidBitmap);

    const uchar* dib = bytes + FileHeaderBytes;
    const qint64 dibBytes = head.size() - FileHeaderBytes;
    const DibHeader::Header header = DibHeader::read(dib, dibBytes, ImagingFault::InvalidBitmap);
    ImageLimits::checkPixels(header.width, header.height);
    Bitmap result;
    result.palette = DibHeader::readPalette(dib, dibBytes, header);
    result.bitCount = header.bitCount;
    result.monochrome = header.bitCount == 1;

    // Some writers leave bfOffBits pointing into the headers; the pixels then follow the tables.
    const qint64 pixelsStart = std::max<qint64>(ByteFields::u32(bytes + 10), FileHeaderBytes + header.tablesBytes());
    stream.seek(start + std::min(pixelsStart, size), TStream::Origin::Begin);
    const DibDecoder::Alpha alpha = options.alpha ? DibDecoder::Alpha::Masked : DibDecoder::Alpha::Ignored;
    if (!options.indices || header.bitCount > 8) {
        result.image = DibDecoder::readPixels(header, result.palette, stream, header.height, alpha);
        return result;
    }
    result.image = indicesOf(DibDecoder::readPixels(header, identityPalette(), stream, header.height, alpha),
                             result.palette);
    return result;
}

} // namespace BmpFormat
