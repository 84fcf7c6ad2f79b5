#include "formats/dib/dibdecoder.h"

#include "formats/dib/dibrle.h"
#include "imaging/imagelimits.h"
#include "pixels/bytefields.h"
#include "pixels/imagecolors.h"
#include "platform/platformfaults.h"
#include "platform/stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace DibDecoder {

namespace {

using Colors = std::array<QRgb, 256>;

// Rows are converted, and read from a stream, in pieces of about this size.
constexpr qint64 PieceBytes = 256 * 1024;

Colors colorsOf(const QList<QRgb>& palette)
{
    Colors colors;
    colors.fill(0xFF000000);
    std::copy_n(palette.begin(), std::min<qsizetype>(palette.size(), 256), colors.begin());
    return colors;
}

// One channel of a masked pixel, scaled so that its largest value gives 255 and 0 gives 0
// (rounded to the nearest byte value): five bits of 31 give 255, not 248. Channels of up to 8
// bits go through a table; wider ones, which only unusual files have, are divided per pixel.
class Channel {
public:
    explicit Channel(quint32 mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), largest_(mask >> shift_)
    {
        if (largest_ <= 0xFF) {
            for (quint32 v = 0; v <= largest_; ++v)
                narrow_[v] = scaled(v);
        }
    }

    quint32 operator()(quint32 pixel) const
    {
        const quint32 v = (pixel & mask_) >> shift_;
        return largest_ <= 0xFF ? narrow_[v] : scaled(v);
    }

private:
    quint32 scaled(quint32 v) const
    {
        return largest_ == 0 ? 0 : quint32((quint64(v) * 255 + largest_ / 2) / largest_);
    }

    quint32 mask_;
    int shift_;
    quint64 largest_;
    std::array<uchar, 256> narrow_{};
};

template <class IndexAt>
void indexedRow(const uchar* src, QRgb* out, qint64 width, const Colors& colors, IndexAt indexAt)
{
    for (qint64 x = 0; x < width; ++x)
        out[x] = colors[indexAt(src, x)];
}

// channels: red, green, blue and alpha; an alpha channel without a mask gives 0 and is not used
// unless maskAlpha.
template <int Bytes>
void maskedRow(const uchar* src, QRgb* out, qint64 width, const Channel (&channels)[4], bool maskAlpha)
{
    for (qint64 x = 0; x < width; ++x, src += Bytes) {
        const quint32 pixel = Bytes == 2 ? ByteFields::u16(src) : ByteFields::u32(src);
        const quint32 alpha = maskAlpha ? channels[3](pixel) : 0xFF;
        out[x] = alpha << 24 | channels[0](pixel) << 16 | channels[1](pixel) << 8 | channels[2](pixel);
    }
}

void convertRow(const DibHeader::Header& header, const Colors& colors, const Channel (&channels)[4], bool keepAlpha,
                bool maskAlpha, const uchar* src, QRgb* out)
{
    const qint64 width = header.width;
    switch (header.bitCount) {
    case 1:
        indexedRow(src, out, width, colors, [](const uchar* s, qint64 x) { return (s[x >> 3] >> (7 - (x & 7))) & 1; });
        break;
    case 4:
        indexedRow(src, out, width, colors,
                   [](const uchar* s, qint64 x) { return (s[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF; });
        break;
    case 8:
        indexedRow(src, out, width, colors, [](const uchar* s, qint64 x) { return s[x]; });
        break;
    case 16:
        maskedRow<2>(src, out, width, channels, maskAlpha);
        break;
    case 24:
        for (qint64 x = 0; x < width; ++x, src += 3)
            out[x] = qRgb(src[2], src[1], src[0]);
        break;
    default:
        if (header.compression == DibHeader::CompressionRgb && !maskAlpha) {
            const quint32 opaque = keepAlpha ? 0 : 0xFF000000u;
            for (qint64 x = 0; x < width; ++x, src += 4)
                out[x] = ByteFields::u32(src) | opaque;
        } else {
            maskedRow<4>(src, out, width, channels, maskAlpha);
        }
        break;
    }
}

// An alpha channel of zeros is no alpha channel: writers that leave the fourth byte empty fill
// it with 0, and browsers and image libraries show such a bitmap opaque. Decided over the whole
// image, after its last pixel: one pixel with an alpha above 0 keeps the channel as it is.
void dropEmptyAlpha(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32)
        return;
    const qint64 pixels = qint64(image.bytesPerLine() / 4) * image.height();
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    if (std::none_of(first, first + pixels, [](QRgb pixel) { return qAlpha(pixel) != 0; }))
        ImageColors::makeOpaque(image);
}

// Decodes rows stored rows, each stride bytes, that nextRows(count) hands out count at a time
// (a pointer to them, valid until the next call), into a newly allocated image.
template <class NextRows>
QImage decodeRows(const DibHeader::Header& header, const QList<QRgb>& palette, qint64 rows, Alpha alpha,
                  NextRows&& nextRows)
{
    const bool keepAlpha =
        alpha == Alpha::Kept && header.bitCount == 32 && header.compression == DibHeader::CompressionRgb;
    const bool maskAlpha = alpha == Alpha::Masked && header.alphaMask != 0;
    QImage image = ImageLimits::allocate(header.width, rows,
                                         keepAlpha || maskAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Colors colors = colorsOf(palette);
    const Channel channels[4] = {Channel(header.masks[0]), Channel(header.masks[1]), Channel(header.masks[2]),
                                 Channel(header.alphaMask)};
    const qint64 stride = header.stride();
    const qint64 rowsPerPiece = std::max<qint64>(1, PieceBytes / stride);
    for (qint64 r = 0; r < rows;) {
        const qint64 count = std::min(rowsPerPiece, rows - r);
        const uchar* stored = nextRows(count);
        for (qint64 end = r + count; r < end; ++r, stored += stride) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(header.topDown ? r : rows - 1 - r)));
            convertRow(header, colors, channels, keepAlpha, maskAlpha, stored, out);
        }
    }
    dropEmptyAlpha(image);
    return image;
}

} // namespace

QImage decodePixels(const DibHeader::Header& header, const QList<QRgb>& palette, const uchar* pixels,
                    qint64 available, qint64 rows, Alpha alpha)
{
    ImageLimits::checkPixels(header.width, rows);
    if (header.rle()) {
        const bool nibbles = header.compression == DibHeader::CompressionRle4;
        DibRle::check(pixels, available, header.width, rows, nibbles);
        QImage image = ImageLimits::allocate(header.width, rows, QImage::Format_RGB32);
        DibRle::expand(pixels, available, nibbles, colorsOf(palette).data(), image);
        return image;
    }
    if (available < header.stride() * rows)
        raiseFault(PlatformFault::Read);
    return decodeRows(header, palette, rows, alpha, [&](qint64 count) {
        const uchar* piece = pixels;
        pixels += count * header.stride();
        return piece;
    });
}

QImage readPixels(const DibHeader::Header& header, const QList<QRgb>& palette, TStream& stream, qint64 rows,
                  Alpha alpha)
{
    if (header.rle()) {
        const QByteArray codes = ImageLimits::readRest(stream);
        return decodePixels(header, palette, reinterpret_cast<const uchar*>(codes.constData()), codes.size(), rows,
                            alpha);
    }
    ImageLimits::checkPixels(header.width, rows);
    const qint64 stride = header.stride();
    if (stream.remaining() < stride * rows)
        raiseFault(PlatformFault::Read);
    std::vector<uchar> buffer;
    return decodeRows(header, palette, rows, alpha, [&](qint64 count) {
        buffer.resize(std::size_t(count * stride));
        stream.readBuffer(buffer.data(), qint64(buffer.size()));
        return static_cast<const uchar*>(buffer.data());
    });
}

} // namespace DibDecoder
