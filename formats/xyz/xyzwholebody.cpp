#include "formats/xyz/xyzwholebody.h"

#include "formats/xyz/xyzbody.h"
#include "platform/hugepages.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace XYZWholeBody {

namespace {

constexpr qint64 PaletteBytes = XYZBody::PaletteBytes;

void takePalette(const uchar* bytes, QList<QRgb>& palette)
{
    const std::array<std::uint32_t, 256> colours = XYZBody::palette(bytes);
    palette = QList<QRgb>(colours.begin(), colours.end());
}

} // namespace

bool read(TStream& source, QImage& image, QList<QRgb>& palette)
{
    const qint64 start = source.position();
    const qint64 compressedBytes = source.size() - start;
    const qint64 pixelCount = image.isNull() ? 0 : qint64(image.width()) * image.height();
    const qint64 bodyBytes = PaletteBytes + pixelCount;
    if (compressedBytes < 0 || !XYZBody::takenWhole(quint64(compressedBytes), quint64(bodyBytes)))
        return false;
    const HugePages::Buffer compressed = HugePages::allocate(size_t(compressedBytes));
    if (!compressed)
        return false;
    const auto giveUp = [&] {
        source.setPosition(start);
        return false;
    };
    if (source.read(compressed.get(), compressedBytes) != compressedBytes)
        return giveUp();

    if (image.format() == QImage::Format_RGB32 && pixelCount * 4 >= bodyBytes) {
        // The body is inflated into the end of the image's own buffer, then each index is
        // expanded to its colour from the front: pixel i's colour ends before index i + 1 begins.
        uchar* buffer = image.bits();
        uchar* body = buffer + (pixelCount * 4 - bodyBytes);
        if (!XYZBody::inflateExactly(compressed.get(), size_t(compressedBytes), body, size_t(bodyBytes)))
            return giveUp();
        QList<QRgb> colours;
        takePalette(body, colours);
        const uchar* indices = body + PaletteBytes;
        QRgb* out = reinterpret_cast<QRgb*>(buffer);
        const QRgb* table = colours.constData();
        for (qint64 i = 0; i < pixelCount; ++i)
            out[i] = table[indices[i]];
        palette = std::move(colours);
    } else if (image.format() == QImage::Format_Indexed8) {
        // The body goes into the headroom and the rows, one after the other; rows padded to 4
        // bytes then move to their places, the last first, so that no row is overwritten before
        // it has moved.
        uchar* pixels = image.bits();
        uchar* body = pixels - PaletteBytes;
        if (!XYZBody::inflateExactly(compressed.get(), size_t(compressedBytes), body, size_t(bodyBytes)))
            return giveUp();
        QList<QRgb> colours;
        takePalette(body, colours);
        const qint64 width = image.width();
        const qint64 stride = image.bytesPerLine();
        if (stride != width) {
            for (qint64 y = image.height() - 1; y > 0; --y)
                std::memmove(pixels + y * stride, pixels + y * width, size_t(width));
        }
        palette = std::move(colours);
    } else {
        std::unique_ptr<uchar[]> body(new (std::nothrow) uchar[size_t(bodyBytes)]);
        if (!body || !XYZBody::inflateExactly(compressed.get(), size_t(compressedBytes), body.get(), size_t(bodyBytes)))
            return giveUp();
        QList<QRgb> colours;
        takePalette(body.get(), colours);
        const uchar* indices = body.get() + PaletteBytes;
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = indices + qint64(y) * width;
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = colours[row[x]];
        }
        palette = std::move(colours);
    }
    return true;
}

} // namespace XYZWholeBody
