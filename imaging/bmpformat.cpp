#include "bmpformat.h"

#include "exceptions.h"
#include "imagelimits.h"
#include "imagingtext.h"
#include "platformtext.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

// BMP file layout, little-endian throughout:
//   file header, 14 bytes: "BM", file size (u32), two reserved u16, bfOffBits (u32), the offset
//   of the pixel data from the start of the file;
//   info header, its size in its first u32: core (12: u16 width, u16 height, u16 planes,
//   u16 bit count) or info (40: i32 width, i32 height, negative for top-down rows, u16 planes,
//   u16 bit count, u32 compression, u32 image size, two i32 resolutions, u32 colours used,
//   u32 colours important), extended by v2 (52, red/green/blue masks), v3 (56, alpha mask),
//   v4 (108, colour space) and v5 (124, profile);
//   three u32 masks after a 40-byte header when the compression is BI_BITFIELDS;
//   the colour table (bit counts up to 8): B, G, R (and a reserved byte unless core);
//   the pixel rows, bottom row first unless top-down, each padded to 32 bits, or RLE codes.
//
// Qt's BMP reader accepts only some header sizes and leaves cut-short data unnoticed, so the
// reader here checks everything itself and hands Qt a canonical file: a 40-byte header, the
// masks, the colour table and the exact pixel rows (RLE data already expanded to 8 bits).

namespace BmpFormat {

namespace {

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
qint32 i32(const uchar* p) { return qFromLittleEndian<qint32>(p); }

void put16(QByteArray& out, quint16 value)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

void put32(QByteArray& out, quint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

[[noreturn]] void raiseReadError() { throw EReadError(PlatformText::ReadError); }
[[noreturn]] void raiseInvalid() { throw EInvalidGraphic(ImagingText::InvalidBitmap); }

bool isHeaderSize(quint32 size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask must be one run of at most 8 set bits (or none) inside the pixel's bits, apart from
// the other masks. Qt's reader turns wider channels into black, so they are refused here.
bool masksValid(const quint32 (&masks)[3], int bitCount)
{
    const quint64 pixelBits = (quint64(1) << bitCount) - 1;
    quint32 seen = 0;
    for (quint32 mask : masks) {
        if (mask & ~pixelBits || mask & seen)
            return false;
        if (mask != 0) {
            const quint32 shifted = mask >> std::countr_zero(mask);
            if ((shifted & (shifted + 1)) != 0 || shifted > 0xFF)
                return false;
        }
        seen |= mask;
    }
    return true;
}

// Expands RLE8 or RLE4 codes into 8-bit palette indices, rows in file order (bottom row
// first), each row padded to 32 bits. Pixels the codes skip (delta, end of line, end of
// bitmap) keep index 0; runs past the end of a row are clipped. Codes that end before the end
// of bitmap and before the last row is complete raise EReadError.
void expandRle(const uchar* src, qint64 size, const DibHeader& header, uchar* out, qint64 outStride)
{
    const bool nibbles = header.compression == CompressionRle4;
    const qint64 width = header.width;
    const qint64 rows = header.height;
    qint64 pos = 0;
    qint64 x = 0;
    qint64 y = 0;
    const auto put = [&](uchar index) {
        if (x < width)
            out[y * outStride + x] = index;
        ++x;
    };
    while (y < rows) {
        if (size - pos < 2) {
            if (y == rows - 1 && x >= width)
                return;
            raiseReadError();
        }
        const int count = src[pos];
        const int value = src[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i)
                put(uchar(nibbles ? (i % 2 ? value & 0x0F : value >> 4) : value));
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return;
        case 2:
            if (size - pos < 2)
                raiseReadError();
            x += src[pos];
            y += src[pos + 1];
            pos += 2;
            break;
        default: {
            const qint64 bytes = nibbles ? (value + 1) / 2 : value;
            const qint64 padded = (bytes + 1) & ~qint64(1);
            if (size - pos < padded)
                raiseReadError();
            const uchar* run = src + pos;
            for (int i = 0; i < value && x < width; ++i)
                put(nibbles ? uchar(i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
            pos += padded;
            break;
        }
        }
    }
}

// The file header, a 40-byte info header, the masks and the colour table of the canonical
// file for Qt, followed by pixelBytes of pixel data.
QByteArray canonicalHead(const DibHeader& header, const QList<QRgb>& palette, int bitCount, quint32 compression,
                         qint64 pixelBytes)
{
    const bool bitfields = compression == CompressionBitfields;
    const qint64 offBits = FileHeaderBytes + 40 + (bitfields ? 12 : 0) + 4 * palette.size();
    QByteArray head;
    head.reserve(offBits);
    head.append("BM", 2);
    put32(head, quint32(std::min<qint64>(offBits + pixelBytes, 0xFFFFFFFF)));
    put32(head, 0);
    put32(head, quint32(offBits));
    put32(head, 40);
    put32(head, quint32(header.width));
    put32(head, quint32(header.topDown ? -header.height : header.height));
    put16(head, 1);
    put16(head, quint16(bitCount));
    put32(head, compression);
    put32(head, quint32(std::min<qint64>(pixelBytes, 0xFFFFFFFF)));
    put32(head, 0);
    put32(head, 0);
    put32(head, quint32(palette.size()));
    put32(head, 0);
    if (bitfields) {
        for (quint32 mask : header.masks)
            put32(head, mask);
    }
    for (QRgb color : palette) {
        const char entry[4] = {char(qBlue(color)), char(qGreen(color)), char(qRed(color)), 0};
        head.append(entry, 4);
    }
    return head;
}

// A read-only device over a head held in memory followed by a range of another buffer, so that
// the pixel data of a large file reaches Qt without being copied.
class SpliceDevice final : public QIODevice {
public:
    SpliceDevice(const QByteArray& head, const char* tail, qint64 tailBytes)
        : head_(head), tail_(tail), tailBytes_(tailBytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return head_.size() + tailBytes_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 position = pos();
        qint64 done = 0;
        if (position < head_.size()) {
            const qint64 n = std::min(maxSize, head_.size() - position);
            std::memcpy(data, head_.constData() + position, size_t(n));
            done += n;
            position += n;
        }
        const qint64 tailOffset = position - head_.size();
        const qint64 n = std::min(maxSize - done, tailBytes_ - tailOffset);
        if (n > 0) {
            std::memcpy(data + done, tail_ + tailOffset, size_t(n));
            done += n;
        }
        return done;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& head_;
    const char* tail_;
    qint64 tailBytes_;
};

// Widens QImageReader's process-wide allocation limit for the lifetime of the guard.
class AllocationLimitGuard {
public:
    explicit AllocationLimitGuard(qint64 bytes) : previous_(QImageReader::allocationLimit())
    {
        const qint64 neededMiB = (bytes >> 20) + 1;
        if (previous_ != 0 && previous_ < neededMiB)
            QImageReader::setAllocationLimit(int(neededMiB));
    }
    ~AllocationLimitGuard() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimitGuard(const AllocationLimitGuard&) = delete;
    AllocationLimitGuard& operator=(const AllocationLimitGuard&) = delete;

private:
    int previous_;
};

} // namespace

ParseResult parseDibHeader(const uchar* dib, qint64 available, DibHeader& header)
{
    if (available < 4)
        return ParseResult::Truncated;
    const quint32 size = u32(dib);
    if (!isHeaderSize(size))
        return ParseResult::Invalid;
    if (available < qint64(size))
        return ParseResult::Truncated;

    DibHeader h;
    h.headerBytes = size;
    int planes = 0;
    quint32 colorsUsed = 0;
    if (size == 12) {
        h.width = u16(dib + 4);
        h.height = u16(dib + 6);
        planes = u16(dib + 8);
        h.bitCount = u16(dib + 10);
        h.paletteEntryBytes = 3;
    } else {
        h.width = i32(dib + 4);
        const qint64 height = i32(dib + 8);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        planes = u16(dib + 12);
        h.bitCount = u16(dib + 14);
        h.compression = u32(dib + 16);
        colorsUsed = u32(dib + 32);
    }

    const int bits = h.bitCount;
    if (planes != 1 || h.width <= 0 || h.height <= 0)
        return ParseResult::Invalid;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return ParseResult::Invalid;
    switch (h.compression) {
    case CompressionRgb:
        break;
    case CompressionRle8:
    case CompressionRle4:
        if (bits != (h.compression == CompressionRle8 ? 8 : 4) || h.topDown)
            return ParseResult::Invalid;
        break;
    case CompressionBitfields:
        if (bits != 16 && bits != 32)
            return ParseResult::Invalid;
        if (size >= 52) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(dib + 40 + 4 * i);
        } else {
            if (available < qint64(size) + 12)
                return ParseResult::Truncated;
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(dib + size + 4 * i);
            h.maskBytes = 12;
        }
        if (!masksValid(h.masks, bits))
            return ParseResult::Invalid;
        break;
    default:
        return ParseResult::Invalid;
    }

    if (bits <= 8) {
        h.paletteEntries = colorsUsed != 0 ? qint64(colorsUsed) : qint64(1) << bits;
        if (h.paletteEntries > 256)
            return ParseResult::Invalid;
    }
    header = h;
    return ParseResult::Ok;
}

QList<QRgb> readPalette(const uchar* dib, const DibHeader& header)
{
    QList<QRgb> palette;
    palette.reserve(header.paletteEntries);
    const uchar* entry = dib + header.headerBytes + header.maskBytes;
    for (qint64 i = 0; i < header.paletteEntries; ++i, entry += header.paletteEntryBytes)
        palette.append(qRgb(entry[2], entry[1], entry[0]));
    return palette;
}

Bitmap read(const QByteArray& file)
{
    const qint64 size = file.size();
    if (size == 0)
        return {};
    if (size < FileHeaderBytes)
        raiseReadError();
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (bytes[0] != 'B' || bytes[1] != 'M')
        raiseInvalid();

    DibHeader header;
    switch (parseDibHeader(bytes + FileHeaderBytes, size - FileHeaderBytes, header)) {
    case ParseResult::Ok:
        break;
    case ParseResult::Truncated:
        raiseReadError();
    case ParseResult::Invalid:
        raiseInvalid();
    }
    ImageLimits::checkPixels(header.width, header.height);

    const qint64 tablesEnd = FileHeaderBytes + header.tablesBytes();
    if (tablesEnd > size)
        raiseReadError();
    Bitmap result;
    result.palette = readPalette(bytes + FileHeaderBytes, header);
    result.monochrome = header.bitCount == 1;

    // Some writers leave bfOffBits pointing into the headers; the pixels then follow the tables.
    const qint64 offBits = u32(bytes + 10);
    const qint64 dataStart = std::max(offBits, tablesEnd);

    QImage image;
    if (header.compression == CompressionRle8 || header.compression == CompressionRle4) {
        const qint64 outStride = (header.width + 3) / 4 * 4;
        const qint64 pixelBytes = outStride * header.height;
        QByteArray canonical = canonicalHead(header, result.palette, 8, CompressionRgb, pixelBytes);
        const qint64 headBytes = canonical.size();
        canonical.resize(headBytes + pixelBytes, '\0');
        const qint64 codeBytes = std::max<qint64>(0, size - dataStart);
        expandRle(bytes + std::min(dataStart, size), codeBytes, header,
                  reinterpret_cast<uchar*>(canonical.data() + headBytes), outStride);
        QBuffer buffer(&canonical);
        buffer.open(QIODevice::ReadOnly);
        image = readWithQt(buffer, "bmp", header.width, header.height);
    } else {
        const qint64 pixelBytes = header.stride() * header.height;
        if (dataStart > size || size - dataStart < pixelBytes)
            raiseReadError();
        const QByteArray head =
            canonicalHead(header, result.palette, header.bitCount, header.compression, pixelBytes);
        SpliceDevice device(head, file.constData() + dataStart, pixelBytes);
        image = readWithQt(device, "bmp", header.width, header.height);
    }
    if (image.isNull() || image.width() != header.width || image.height() != header.height)
        raiseInvalid();
    // The alpha of 32-bit pixels is not part of a bitmap's colour.
    result.image = image.convertToFormat(QImage::Format_RGB32);
    return result;
}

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
    const qint64 offBits = FileHeaderBytes + 40 + paletteBytes;
    const qint64 fileBytes = offBits + stride * height;

    QByteArray out;
    out.reserve(fileBytes);
    out.append("BM", 2);
    put32(out, quint32(fileBytes));
    put32(out, 0);
    put32(out, quint32(offBits));
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(height));
    put16(out, 1);
    put16(out, quint16(bitCount));
    put32(out, CompressionRgb);
    put32(out, quint32(stride * height));
    put32(out, 3780); // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, indexed ? quint32(palette.size()) : 0);
    put32(out, 0);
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

QImage readWithQt(QIODevice& device, const char* format, qint64 width, qint64 height)
{
    const AllocationLimitGuard limit(width * height * 4);
    QImageReader reader(&device, format);
    reader.setAutoTransform(false);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace BmpFormat
