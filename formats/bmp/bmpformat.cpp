#include "formats/bmp/bmpformat.h"

#include "base/platformfaults.h"
#include "base/stream.h"
#include "formats/dib/dibdecoder.h"
#include "raster/bytefields.h"
#include "raster/imagelimits.h"
#include "raster/imagingfaults.h"

#include <algorithm>

// BMP file header, 14 bytes, little-endian: "BM", file size (u32), two reserved u16, bfOffBits
// (u32), the offset of the pixel data from the start of the file. The DIB follows.

namespace BmpFormat {

namespace {

// The file header and the longest DIB header (124 bytes), masks and colour table.
constexpr std::int64_t MaxHeadBytes = FileHeaderBytes + 124 + 12 + 256 * 4;

// A colour table whose entry i is the colour 0xFF0000ii: decoded through it, each pixel's blue
// byte is its index.
std::vector<Argb::Color> identityPalette()
{
    std::vector<Argb::Color> entries;
    for (int i = 0; i < 256; ++i)
        entries.push_back(Argb::rgb(0, 0, i));
    return entries;
}

RasterImage indicesOf(const RasterImage& decoded)
{
    RasterImage indexed = ImageLimits::allocate(decoded.width(), decoded.height(), PixelLayout::Indexed8);
    for (int y = 0; y < decoded.height(); ++y) {
        const Argb::Color* in = decoded.colors(y);
        unsigned char* out = indexed.row(y);
        for (int x = 0; x < decoded.width(); ++x)
            out[x] = (unsigned char)Argb::blue(in[x]);
    }
    return indexed;
}

} // namespace

Bitmap read(TStream& stream)
{
    return read(stream, Options());
}

Bitmap read(TStream& stream, const Options& options)
{
    const std::int64_t start = stream.position();
    const std::int64_t size = stream.remaining();
    if (size == 0)
        return {};
    if (size < FileHeaderBytes)
        raiseFault(PlatformFault::Read);
    std::vector<unsigned char> head(std::size_t(std::min(size, MaxHeadBytes)));
    stream.readBuffer(head.data(), std::int64_t(head.size()));
    const unsigned char* bytes = head.data();
    if (bytes[0] != 'B' || bytes[1] != 'M')
        raiseFault(ImagingFault::InvalidBitmap);

    const unsigned char* dib = bytes + FileHeaderBytes;
    const std::int64_t dibBytes = std::int64_t(head.size()) - FileHeaderBytes;
    const DibHeader::Header header = DibHeader::read(dib, dibBytes, ImagingFault::InvalidBitmap);
    ImageLimits::checkPixels(header.width, header.height);
    Bitmap result;
    result.palette = DibHeader::readPalette(dib, dibBytes, header);
    result.bitCount = header.bitCount;
    result.monochrome = header.bitCount == 1;

    // Some writers leave bfOffBits pointing into the headers; the pixels then follow the tables.
    const std::int64_t pixelsStart = std::max<std::int64_t>(ByteFields::u32(bytes + 10), FileHeaderBytes + header.tablesBytes());
    stream.seek(start + std::min(pixelsStart, size), TStream::Origin::Begin);
    const DibDecoder::Alpha alpha = options.alpha ? DibDecoder::Alpha::Masked : DibDecoder::Alpha::Ignored;
    if (!options.indices || header.bitCount > 8) {
        result.image = DibDecoder::readPixels(header, result.palette, stream, header.height, alpha);
        return result;
    }
    result.image = indicesOf(DibDecoder::readPixels(header, identityPalette(), stream, header.height, alpha));
    result.image.palette = result.palette;
    return result;
}

} // namespace BmpFormat
