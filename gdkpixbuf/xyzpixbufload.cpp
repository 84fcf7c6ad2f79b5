#include "gdkpixbuf/xyzpixbufload.h"

#include "formats/codectable.h"
#include "gdkpixbuf/pixbuffaults.h"
#include "imaging/imagelimits.h"
#include "platform/memorystream.h"

#include <QRgb>

#include <algorithm>
#include <array>

namespace {

constexpr qint64 PaletteEntries = 256;
constexpr qint64 ChunkBytes = 65536;

const Codec& xyz()
{
    static const Codec& codec = *CodecTable::byName(u"XYZ");
    return codec;
}

} // namespace

qint64 XYZPixbufLoad::largestFileBytes(QSize size)
{
    const qint64 body = 3 * PaletteEntries + qint64(size.width()) * size.height();
    return HeaderBytes + 6 + 2 * body + ChunkBytes;
}

bool XYZPixbufLoad::append(QByteArrayView piece)
{
    if (read_)
        return false;
    const bool headerKnown = size_.isValid();
    const qint64 room = headerKnown ? limit_ + 1 - bytes_.size() : HeaderBytes - bytes_.size();
    bytes_.append(piece.first(std::min<qint64>(room, piece.size())));
    piece = piece.sliced(std::min<qint64>(room, piece.size()));

    bool completed = false;
    if (!headerKnown && bytes_.size() == HeaderBytes) {
        const QSize size = xyz().headerSize(bytes_);
        if (size.isEmpty())
            raiseFault(PixbufFault::NoPixels);
        ImageLimits::checkPixels(size.width(), size.height());
        size_ = size;
        limit_ = largestFileBytes(size);
        completed = true;
        if (!piece.isEmpty())
            append(piece);
    }
    // One byte past the bound: the codec gives its verdict on what is kept now, and whatever
    // follows is not kept.
    if (size_.isValid() && bytes_.size() > limit_ && !read_)
        read_ = read();
    return completed;
}

CodecImage XYZPixbufLoad::finish()
{
    if (read_)
        return std::move(*read_);
    return read();
}

CodecImage XYZPixbufLoad::read()
{
    TMemoryStream file(bytes_);
    return xyz().read(file, CodecForm::Stored);
}

void XYZPixbufLoad::writeRgb(const QImage& indexed, uchar* pixels, qsizetype rowstride)
{
    std::array<QRgb, 256> table{};
    const QList<QRgb> colors = indexed.colorTable();
    std::copy_n(colors.begin(), std::min<qsizetype>(colors.size(), 256), table.begin());
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* in = indexed.constScanLine(y);
        uchar* out = pixels + y * rowstride;
        for (int x = 0; x < indexed.width(); ++x) {
            const QRgb color = table[in[x]];
            out[3 * x] = uchar(qRed(color));
            out[3 * x + 1] = uchar(qGreen(color));
            out[3 * x + 2] = uchar(qBlue(color));
        }
    }
}
