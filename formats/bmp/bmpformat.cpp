#include "formats/bmp/bmpformat.h"

#include "formats/dib/dibdecoder.h"
#include "imaging/bytefields.h"
#include "imaging/imagelimits.h"
#include "imaging/imagingfaults.h"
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

} // namespace

Bitmap read(TStream& stream)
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
    result.monochrome = header.bitCount == 1;

    // Some writers leave bfOffBits pointing into the headers; the pixels then follow the tables.
    const qint64 pixelsStart = std::max<qint64>(ByteFields::u32(bytes + 10), FileHeaderBytes + header.tablesBytes());
    stream.seek(start + std::min(pixelsStart, size), TStream::Origin::Begin);
    result.image =
        DibDecoder::readPixels(header, result.palette, stream, header.height, DibDecoder::Alpha::Ignored);
    return result;
}

} // namespace BmpFormat
