#include "formats/dib/dibdecoder.h"

#include "base/platformfaults.h"
#include "base/stream.h"
#include "formats/dib/dibrle.h"
#include "raster/bytefields.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace DibDecoder {

namespace {

using Colors = std::array<Argb::Color, 256>;

// Rows are converted, and read from a stream, in pieces of about this size.
constexpr std::int64_t PieceBytes = 256 * 1024;

Colors colorsOf(const std::vector<Argb::Color>& palette)
{
    Colors colors;
    colors.fill(0xFF000000);
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256), colors.begin());
    return colors;
}

// One channel of a masked pixel, scaled so that its largest value gives 255 and 0 gives 0
// (rounded to the nearest byte value): five bits of 31 give 255, not 248. Channels of up to 8
// bits go through a table; wider ones, which only unusual files have, are divided per pixel.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), largest_(mask >> shift_)
    {
        if (largest_ <= 0xFF) {
            for (std::uint32_t v = 0; v <= largest_; ++v)
                narrow_[v] = scaled(v);
        }
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return largest_ <= 0xFF ? narrow_[v] : scaled(v);
    }

private:
    std::uint32_t scaled(std::uint32_t v) const
    {
        return largest_ == 0 ? 0 : std::uint32_t((std::uint64_t(v) * 255 + largest_ / 2) / largest_);
    }

    std::uint32_t mask_;
    int shift_;
    std::uint64_t largest_;
    std::array<unsigned char, 256> narrow_{};
};

template <class IndexAt>
void indexedRow(const unsigned char* src, Argb::Color* out, std::int64_t width, const Colors& colors, IndexAt indexAt)
{
    for (std::int64_t x = 0; x < width; ++x)
        out[x] = colors[indexAt(src, x)];
}

// channels: red, green, blue and alpha; an alpha channel without a mask gives 0 and is not used
// unless maskAlpha.
template <int Bytes>
void maskedRow(const unsigned char* src, Argb::Color* out, std::int64_t width, const Channel (&channels)[4], bool maskAlpha)
{
    for (std::int64_t x = 0; x < width; ++x, src += Bytes) {
        const std::uint32_t pixel = Bytes == 2 ? ByteFields::u16(src) : ByteFields::u32(src);
        const std::uint32_t alpha = maskAlpha ? channels[3](pixel) : 0xFF;
        out[x] = alpha << 24 | channels[0](pixel) << 16 | channels[1](pixel) << 8 | channels[2](pixel);
    }
}

void convertRow(const DibHeader::Header& header, const Colors& colors, const Channel (&channels)[4], bool keepAlpha,
                bool maskAlpha, const unsigned char* src, Argb::Color* out)
{
    const std::int64_t width = header.width;
    switch (header.bitCount) {
    case 1:
        indexedRow(src, out, width, colors, [](const unsigned char* s, std::int64_t x) { return (s[x >> 3] >> (7 - (x & 7))) & 1; });
        break;
    case 4:
        indexedRow(src, out, width, colors,
                   [](const unsigned char* s, std::int64_t x) { return (s[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF; });
        break;
    case 8:
        indexedRow(src, out, width, colors, [](const unsigned char* s, std::int64_t x) { return s[x]; });
        break;
    case 16:
        maskedRow<2>(src, out, width, channels, maskAlpha);
        break;
    case 24:
        for (std::int64_t x = 0; x < width; ++x, src += 3)
            out[x] = Argb::rgb(src[2], src[1], src[0]);
        break;
    default:
        if (header.compression == DibHeader::CompressionRgb && !maskAlpha) {
            const std::uint32_t opaque = keepAlpha ? 0 : 0xFF000000u;
            for (std::int64_t x = 0; x < width; ++x, src += 4)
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
void dropEmptyAlpha(RasterImage& image)
{
    if (image.layout() != PixelLayout::Argb32)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const Argb::Color* line = image.colors(y);
        if (std::any_of(line, line + image.width(), [](Argb::Color pixel) { return Argb::alpha(pixel) != 0; }))
            return;
    }
    image.reinterpret(PixelLayout::Rgb32);
}

// Decodes rows stored rows, each stride bytes, that nextRows(count) hands out count at a time
// (a pointer to them, valid until the next call), into a newly allocated image.
template <class NextRows>
RasterImage decodeRows(const DibHeader::Header& header, const std::vector<Argb::Color>& palette, std::int64_t rows, Alpha alpha,
                  NextRows&& nextRows)
{
    const bool keepAlpha =
        alpha == Alpha::Kept && header.bitCount == 32 && header.compression == DibHeader::CompressionRgb;
    const bool maskAlpha = alpha == Alpha::Masked && header.alphaMask != 0;
    RasterImage image = ImageLimits::allocate(header.width, rows,
                                              keepAlpha || maskAlpha ? PixelLayout::Argb32 : PixelLayout::Rgb32);
    const Colors colors = colorsOf(palette);
    const Channel channels[4] = {Channel(header.masks[0]), Channel(header.masks[1]), Channel(header.masks[2]),
                                 Channel(header.alphaMask)};
    const std::int64_t stride = header.stride();
    const std::int64_t rowsPerPiece = std::max<std::int64_t>(1, PieceBytes / stride);
    for (std::int64_t r = 0; r < rows;) {
        const std::int64_t count = std::min(rowsPerPiece, rows - r);
        const unsigned char* stored = nextRows(count);
        for (std::int64_t end = r + count; r < end; ++r, stored += stride) {
            Argb::Color* out = image.colors(int(header.topDown ? r : rows - 1 - r));
            convertRow(header, colors, channels, keepAlpha, maskAlpha, stored, out);
        }
    }
    dropEmptyAlpha(image);
    return image;
}

} // namespace

RasterImage decodePixels(const DibHeader::Header& header, const std::vector<Argb::Color>& palette, const unsigned char* pixels,
                    std::int64_t available, std::int64_t rows, Alpha alpha)
{
    ImageLimits::checkPixels(header.width, rows);
    if (header.rle()) {
        const bool nibbles = header.compression == DibHeader::CompressionRle4;
        DibRle::check(pixels, available, header.width, rows, nibbles);
        RasterImage image = ImageLimits::allocate(header.width, rows, PixelLayout::Rgb32);
        DibRle::expand(pixels, available, nibbles, colorsOf(palette).data(), image);
        return image;
    }
    if (available < header.stride() * rows)
        raiseFault(PlatformFault::Read);
    return decodeRows(header, palette, rows, alpha, [&](std::int64_t count) {
        const unsigned char* piece = pixels;
        pixels += count * header.stride();
        return piece;
    });
}

RasterImage readPixels(const DibHeader::Header& header, const std::vector<Argb::Color>& palette, TStream& stream, std::int64_t rows,
                  Alpha alpha)
{
    if (header.rle()) {
        const ByteBuffer codes = ImageLimits::readRest(stream);
        return decodePixels(header, palette, codes.data.get(), std::int64_t(codes.size), rows, alpha);
    }
    ImageLimits::checkPixels(header.width, rows);
    const std::int64_t stride = header.stride();
    if (stream.remaining() < stride * rows)
        raiseFault(PlatformFault::Read);
    std::vector<unsigned char> buffer;
    return decodeRows(header, palette, rows, alpha, [&](std::int64_t count) {
        buffer.resize(std::size_t(count * stride));
        stream.readBuffer(buffer.data(), std::int64_t(buffer.size()));
        return static_cast<const unsigned char*>(buffer.data());
    });
}

} // namespace DibDecoder
