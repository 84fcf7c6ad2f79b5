#include "icoformat.h"

#include "bmpformat.h"
#include "exceptions.h"
#include "imagelimits.h"
#include "imagingtext.h"
#include "platformtext.h"

#include <QBuffer>
#include <QtEndian>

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
//   row padded to 32 bits.

namespace IcoFormat {

namespace {

constexpr qint64 HeaderBytes = 6;
constexpr qint64 EntryBytes = 16;
constexpr qint64 PreferredSize = 32;
constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

[[noreturn]] void raiseReadError() { throw EReadError(PlatformText::ReadError); }
[[noreturn]] void raiseInvalid() { throw EInvalidGraphic(ImagingText::InvalidIcon); }

struct Entry {
    const uchar* directory = nullptr;
    const uchar* image = nullptr;
    qint64 bytes = 0;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    bool png = false;
};

bool isPng(const uchar* image, qint64 bytes)
{
    return bytes >= qint64(sizeof PngSignature) && std::memcmp(image, PngSignature, sizeof PngSignature) == 0;
}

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

QImage decodePng(const Entry& entry)
{
    // The IHDR chunk follows the signature: its width and height are at bytes 16 and 20.
    qint64 width = 0;
    qint64 height = 0;
    if (entry.bytes >= 24) {
        width = qFromBigEndian<quint32>(entry.image + 16);
        height = qFromBigEndian<quint32>(entry.image + 20);
    }
    ImageLimits::checkPixels(width, height);
    const QByteArray png = QByteArray::fromRawData(reinterpret_cast<const char*>(entry.image), entry.bytes);
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return BmpFormat::readWithQt(buffer, "png", width, height);
}

// Qt's ICO reader applies the AND mask only to DIBs of fewer than 24 bits per pixel; 24-bit
// images, and 32-bit images whose alpha is zero throughout (written before icons had alpha),
// take their transparency from the mask here.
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

// Whether every alpha byte of the 32-bit pixel rows is zero.
bool alphaAllZero(const uchar* pixels, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        if (pixels[4 * i + 3] != 0)
            return false;
    }
    return true;
}

QImage decodeDib(const Entry& entry)
{
    BmpFormat::DibHeader header;
    switch (BmpFormat::parseDibHeader(entry.image, entry.bytes, header)) {
    case BmpFormat::ParseResult::Ok:
        break;
    case BmpFormat::ParseResult::Truncated:
        raiseReadError();
    case BmpFormat::ParseResult::Invalid:
        raiseInvalid();
    }
    if (header.compression == BmpFormat::CompressionRle8 || header.compression == BmpFormat::CompressionRle4)
        raiseInvalid();
    const qint64 width = header.width;
    const qint64 height = header.height / 2;
    if (height <= 0)
        raiseInvalid();
    ImageLimits::checkPixels(width, height);
    const qint64 maskStride = (width + 31) / 32 * 4;
    const qint64 maskOffset = header.tablesBytes() + header.stride() * height;
    if (maskOffset + maskStride * height > entry.bytes)
        raiseReadError();

    // Qt gets a file of type 1 holding only the chosen image, its directory entry agreeing with
    // the DIB's size, so that it decodes exactly that image.
    QByteArray single;
    single.reserve(HeaderBytes + EntryBytes + entry.bytes);
    const uchar header6[HeaderBytes] = {0, 0, 1, 0, 1, 0};
    single.append(reinterpret_cast<const char*>(header6), HeaderBytes);
    uchar directory[EntryBytes];
    std::memcpy(directory, entry.directory, EntryBytes);
    directory[0] = width < 256 ? uchar(width) : 0;
    directory[1] = height < 256 ? uchar(height) : 0;
    qToLittleEndian<quint32>(quint32(HeaderBytes + EntryBytes), directory + 12);
    single.append(reinterpret_cast<const char*>(directory), EntryBytes);
    const qint64 imageStart = single.size();
    single.append(reinterpret_cast<const char*>(entry.image), entry.bytes);
    // 32-bit pixels whose alpha is zero throughout are opaque where the mask is clear; Qt would
    // take them as fully transparent and drop their colours.
    const qint64 pixelsStart = imageStart + header.tablesBytes();
    const bool maskOnly32 = header.bitCount == 32 && header.compression == BmpFormat::CompressionRgb &&
                            alphaAllZero(entry.image + header.tablesBytes(), width * height);
    if (maskOnly32) {
        auto* pixels = reinterpret_cast<uchar*>(single.data() + pixelsStart);
        for (qint64 i = 0; i < width * height; ++i)
            pixels[4 * i + 3] = 0xFF;
    }

    QBuffer buffer(&single);
    buffer.open(QIODevice::ReadOnly);
    QImage image = BmpFormat::readWithQt(buffer, "ico", width, height);
    if (image.isNull() || image.width() != width || image.height() != height)
        raiseInvalid();
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (header.bitCount == 24 || maskOnly32)
        applyMask(image, entry.image + maskOffset, maskStride, header.topDown);
    return image;
}

} // namespace

QImage read(const QByteArray& file)
{
    const qint64 size = file.size();
    if (size < HeaderBytes)
        raiseReadError();
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (u16(bytes + 2) > 1)
        raiseInvalid();
    const qint64 count = u16(bytes + 4);
    if (count == 0)
        raiseInvalid();
    const qint64 directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        raiseReadError();

    Entry best;
    for (qint64 i = 0; i < count; ++i) {
        const uchar* directory = bytes + HeaderBytes + EntryBytes * i;
        const qint64 imageBytes = u32(directory + 8);
        const qint64 offset = u32(directory + 12);
        if (imageBytes == 0 || offset < directoryEnd)
            raiseInvalid();
        if (offset > size || size - offset < imageBytes)
            raiseReadError();
        Entry entry;
        entry.directory = directory;
        entry.image = bytes + offset;
        entry.bytes = imageBytes;
        entry.width = directory[0] != 0 ? directory[0] : 256;
        entry.height = directory[1] != 0 ? directory[1] : 256;
        entry.png = isPng(entry.image, imageBytes);
        // The directory's bit count is often left 0; the DIB's own header tells.
        if (entry.png)
            entry.bitCount = 32;
        else if (imageBytes >= 16)
            entry.bitCount = u16(entry.image + 14);
        else
            entry.bitCount = u16(directory + 6);
        if (!best.image || better(entry, best))
            best = entry;
    }

    QImage image = best.png ? decodePng(best) : decodeDib(best);
    if (image.isNull())
        raiseInvalid();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace IcoFormat
