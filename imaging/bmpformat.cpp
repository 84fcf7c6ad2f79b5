#include "bmpformat.h"

#include "bytefields.h"
#include "dibdecoder.h"
#include "imagingtext.h"

// BMP file header, 14 bytes, little-endian: "BM", file size (u32), two reserved u16, bfOffBits
// (u32), the offset of the pixel data from the start of the file. The DIB follows.

namespace BmpFormat {

Bitmap read(const QByteArray& file)
{
    const qint64 size = file.size();
    if (size == 0)
        return {};
    if (size < FileHeaderBytes)
        ByteFields::raiseReadError();
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (bytes[0] != 'B' || bytes[1] != 'M')
        ByteFields::raiseInvalid(ImagingText::InvalidBitmap);

    // Some writers leave bfOffBits pointing into the headers; the pixels then follow the tables.
    const qint64 offBits = ByteFields::u32(bytes + 10);
    DibDecoder::Picture dib = DibDecoder::decode(bytes + FileHeaderBytes, size - FileHeaderBytes,
                                                 offBits - FileHeaderBytes, ImagingText::InvalidBitmap);
    Bitmap result;
    result.image = std::move(dib.image);
    result.palette = std::move(dib.palette);
    result.monochrome = dib.header.bitCount == 1;
    return result;
}

} // namespace BmpFormat
