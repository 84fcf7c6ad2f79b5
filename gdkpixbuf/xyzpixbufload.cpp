/*
 * Gathers an arriving XYZ file under a bound taken from its own header, then decodes it in one go
 * and expands its indices to RGB. append() fills the buffer, and finish() decodes it unless
 * append() already had to at the bound. Call finish() once, after the last piece, since it moves
 * an early result out.
 */
#include "gdkpixbuf/xyzpixbufload.h"

#include "base/memorystream.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzformat.h"
#include "gdkpixbuf/pixbuffaults.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <array>

bool XYZPixbufLoad::append(std::span<const unsigned char> piece)
{
    if (read_)
        return false;
    const bool headerKnown = size_.has_value();
    // Until the header is complete only its missing bytes are taken: pieces of 7 and 4096 bytes
    // give 7, then 1, and the other 4095 go through append() again under the new limit.
    const std::int64_t room
        = headerKnown ? limit_ + 1 - keptBytes() : std::int64_t(XYZFormat::HeaderBytes) - keptBytes();
    const std::size_t taken = std::size_t(std::min<std::int64_t>(room, std::int64_t(piece.size())));
    bytes_.insert(bytes_.end(), piece.begin(), piece.begin() + std::ptrdiff_t(taken));
    piece = piece.subspan(taken);

    bool completed = false;
    if (!headerKnown && bytes_.size() == XYZFormat::HeaderBytes) {
        const ImageSides size = XyzCodec.headerSize(bytes_);
        if (size.width == 0 || size.height == 0)
            raiseFault(PixbufFault::NoPixels);
        ImageLimits::checkPixels(size.width, size.height);
        size_ = size;
        limit_ = std::int64_t(XYZFormat::largestFileBytes(size));
        completed = true;
        if (!piece.empty())
            append(piece);
    }
    // One byte past the bound: the codec gives its verdict on what is kept now, and whatever
    // follows is not kept.
    if (size_ && keptBytes() > limit_ && !read_)
        read_ = read();
    return completed;
}

RasterImage XYZPixbufLoad::finish()
{
    if (read_)
        return std::move(*read_);
    return read();
}

RasterImage XYZPixbufLoad::read()
{
    TSpanStream file(bytes_);
    return XyzCodec.read(file, CodecForm::Stored);
}

void XYZPixbufLoad::writeRgb(const RasterImage& indexed, unsigned char* pixels, std::ptrdiff_t rowstride)
{
    // The table has 256 entries, so no index byte can reach outside it.
    const std::array<Argb::Color, 256> table = indexed.colorTable();
    for (int y = 0; y < indexed.height(); ++y) {
        const unsigned char* in = indexed.row(y);
        // Rows may be padded: a width of 2 with a rowstride of 8 writes 6 bytes and leaves 2.
        unsigned char* out = pixels + std::ptrdiff_t(y) * rowstride;
        for (int x = 0; x < indexed.width(); ++x) {
            const Argb::Color color = table[in[x]];
            out[3 * x] = static_cast<unsigned char>(Argb::red(color));
            out[3 * x + 1] = static_cast<unsigned char>(Argb::green(color));
            out[3 * x + 2] = static_cast<unsigned char>(Argb::blue(color));
        }
    }
}
