#include "formats/xyz/xyzwholebody.h"

#include "platform/stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace XYZWholeBody {

namespace {

constexpr qint64 PaletteBytes = 768;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The most compressed bytes taken whole for a body of bodyBytes: fixed Huffman codes spend up
// to 9 bits on a literal, so any stream an encoder makes stays below this; a longer one is left
// to the chunked reader rather than read into memory at once.
qint64 wholeBound(qint64 bodyBytes)
{
    return bodyBytes + bodyBytes / 8 + 65536;
}

// Inflates compressed (count bytes) into out (capacity bytes); true only when the stream uses
// every compressed byte and fills out exactly.
bool inflateExactly(const uchar* compressed, size_t count, uchar* out, size_t capacity)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    size_t usedIn = 0, madeOut = 0;
    const libdeflate_result result
        = libdeflate_zlib_decompress_ex(decompressor.get(), compressed, count, out, capacity, &usedIn, &madeOut);
    return result == LIBDEFLATE_SUCCESS && usedIn == count && madeOut == capacity;
}

void takePalette(const uchar* bytes, QList<QRgb>& palette)
{
    palette.resize(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = qRgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
}

} // namespace

bool read(TStream& source, QImage& image, QList<QRgb>& palette)
{
    const qint64 start = source.position();
    const qint64 compressedBytes = source.size() - start;
    const qint64 pixelCount = image.isNull() ? 0 : qint64(image.width()) * image.height();
    const qint64 bodyBytes = PaletteBytes + pixelCount;
    if (compressedBytes <= 0 || compressedBytes > wholeBound(bodyBytes))
        return false;
    std::unique_ptr<uchar[]> compressed(new (std::nothrow) uchar[size_t(compressedBytes)]);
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
        if (!inflateExactly(compressed.get(), size_t(compressedBytes), body, size_t(bodyBytes)))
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
        if (!inflateExactly(compressed.get(), size_t(compressedBytes), body, size_t(bodyBytes)))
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
        if (!body || !inflateExactly(compressed.get(), size_t(compressedBytes), body.get(), size_t(bodyBytes)))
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
