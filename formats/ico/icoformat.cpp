#include "formats/ico/icoformat.h"

#include "formats/dib/dibdecoder.h"
#include "formats/png/pngcodec.h"
#include "formats/png/pngerrors.h"
#include "imaging/imagelimits.h"
#include "imaging/imagingfaults.h"
#include "pixels/bytefields.h"
#include "platform/memorystream.h"
#include "platform/platformfaults.h"

#include <cstdlib>
#include <cstring>

// ICO file layout, little-endian:
//   header, 6 bytes: u16 reserved, u16 type (1 icon; 0 is written by some tools and read the
//   same; 2 is a cursor), u16 image count;
//   one 16-byte directory entry per image: u8 width, u8 height (0 meaning 256), u8 colour
//   count, u8 reserved, u16 planes, u16 bit count, u32 bytes of the image, u32 offset of the
//   image from the start of the file;
//   the images: a PNG file, or a DIB whose info header gives twice the image's height, followed
//   by its colour table, its pixel rows and a 1-bit AND mask (a set bit is transparent), each
//   row padded to 32 bits, both in the row order of the DIB.

namespace IcoFormat {

namespace {

using ByteFields::u16;
using ByteFields::u32;

constexpr qint64 HeaderBytes = 6;
constexpr qint64 EntryBytes = 16;
constexpr qint64 PreferredSize = 32;
constexpr quint32 CoreHeaderBytes = 12;

[[noreturn]] void raiseInvalid() { raiseFault(ImagingFault::InvalidIcon); }

struct Entry {
    const uchar* image = nullptr;
    qint64 bytes = 0;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    bool png = false;
};

// Ranks by closeness to the preferred size, then by colour depth; the earlier entry wins ties.
bool better(const Entry& candidate, const Entry& best)
{
    const qint64 candidateDistance =
        std::abs(candidate.width - PreferredSize) + std::abs(candidate.height - PreferredSize);
    const qint64 bestDistance = std::abs(best.width - PreferredSize) + std::abs(best.height - PreferredSize);
    if (candidateDistance != bestDistance)
        return candidateDistance < bestDistance;
    return candidate.bitCount > best.bitCount;
}

// A PNG image is read by the PNG reader; what it refuses is an icon that cannot be decoded.
QImage decodePng(const Entry& entry)
{
    TMemoryStream stream(QByteArray::fromRawData(reinterpret_cast<const char*>(entry.image), entry.bytes));
    try {
        return PngCodec.read(stream, CodecForm::Colours).pixels;
    } catch (const EPNGError&) {
        raiseInvalid();
    }
}

// The AND mask as alpha: 0 where its bit is set, 255 elsewhere.
void applyMask(QImage& image, const uchar* mask, qint64 maskStride, bool topDown)
{
    const int rows = image.height();
    for (int r = 0; r < rows; ++r) {
        const uchar* bits = mask + r * maskStride;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(topDown ? r : rows - 1 - r));
        for (int x = 0; x < image.width(); ++x) {
            const bool transparent = (bits[x / 8] >> (7 - x % 8)) & 1;
            line[x] = transparent ? (line[x] & RGB_MASK) : (line[x] | ~RGB_MASK);
        }
    }
}

// A DIB image: 32-bit pixels with an alpha of their own keep it; all others (including 32-bit
// pixels whose alpha is zero throughout, written before icons had alpha, which the decoder
// answers opaque) take it from the mask.
QImage decodeDib(const Entry& entry)
{
    const DibHeader::Header header = DibHeader::read(entry.image, entry.bytes, ImagingFault::InvalidIcon);
    // Icons hold no RLE data: the mask could not be found after it.
    if (header.rle())
        raiseInvalid();
    const qint64 width = header.width;
    const qint64 height = header.height / 2;
    if (height <= 0)
        raiseInvalid();
    ImageLimits::checkPixels(width, height);
    const QList<QRgb> palette = DibHeader::readPalette(entry.image, entry.bytes, header);
    const qint64 maskStride = (width + 31) / 32 * 4;
    const qint64 maskOffset = header.tablesBytes() + header.stride() * height;
    if (maskOffset + maskStride * height > entry.bytes)
        raiseFault(PlatformFault::Read);

    QImage image = DibDecoder::decodePixels(header, palette, entry.image + header.tablesBytes(),
                                            entry.bytes - header.tablesBytes(), height, DibDecoder::Alpha::Kept);
    if (image.format() != QImage::Format_ARGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        applyMask(image, entry.image + maskOffset, maskStride, header.topDown);
    }
    return image;
}

} // namespace

QImage read(const QByteArray& file)
{
    const qint64 size = file.size();
    if (size < HeaderBytes)
        raiseFault(PlatformFault::Read);
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (u16(bytes + 2) > 1)
        raiseInvalid();
    const qint64 count = u16(bytes + 4);
    if (count == 0)
        raiseInvalid();
    const qint64 directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        raiseFault(PlatformFault::Read);

    Entry best;
    for (qint64 i = 0; i < count; ++i) {
        const uchar* directory = bytes + HeaderBytes + EntryBytes * i;
        const qint64 imageBytes = u32(directory + 8);
        const qint64 offset = u32(directory + 12);
        if (imageBytes == 0 || offset < directoryEnd)
            raiseInvalid();
        if (offset > size || size - offset < imageBytes)
            raiseFault(PlatformFault::Read);
        Entry entry;
        entry.image = bytes + offset;
        entry.bytes = imageBytes;
        entry.width = directory[0] != 0 ? directory[0] : 256;
        entry.height = directory[1] != 0 ? directory[1] : 256;
        entry.png = PngCodec.matches(QByteArrayView(entry.image, imageBytes));
        // The directory's bit count is often left 0; the DIB's own header tells.
        if (entry.png)
            entry.bitCount = 32;
        else if (imageBytes >= 16 && u32(entry.image) != CoreHeaderBytes)
            entry.bitCount = u16(entry.image + 14);
        else if (imageBytes >= CoreHeaderBytes)
            entry.bitCount = u16(entry.image + 10);
        else
            entry.bitCount = u16(directory + 6);
        if (!best.image || better(entry, best))
            best = entry;
    }

    const QImage image = best.png ? decodePng(best) : decodeDib(best);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace IcoFormat
