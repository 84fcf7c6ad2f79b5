#include "formats/dib/dibrle.h"

#include "platform/platformfaults.h"

#include <algorithm>

namespace DibRle {

namespace {

// Walks the codes and hands each stretch of pixels inside the picture to
// write(x, y, count, indexAt), y counted in file order; indexAt(i) is the stretch's i-th index.
template <class Write>
void walk(const uchar* src, qint64 size, qint64 width, qint64 rows, bool nibbles, Write&& write)
{
    qint64 pos = 0;
    qint64 x = 0;
    qint64 y = 0;
    while (y < rows) {
        if (size - pos < 2) {
            if (y == rows - 1 && x >= width)
                return;
            raiseFault(PlatformFault::Read);
        }
        const int count = src[pos];
        const int value = src[pos + 1];
        pos += 2;
        if (count > 0) {
            const qint64 inside = std::clamp<qint64>(width - x, 0, count);
            write(x, y, inside, [value, nibbles](qint64 i) {
                return nibbles ? uchar(i % 2 ? value & 0x0F : value >> 4) : uchar(value);
            });
            x += inside;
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
                raiseFault(PlatformFault::Read);
            x += src[pos];
            y += src[pos + 1];
            pos += 2;
            break;
        default: {
            const qint64 bytes = nibbles ? (value + 1) / 2 : value;
            const qint64 padded = (bytes + 1) & ~qint64(1);
            if (size - pos < padded)
                raiseFault(PlatformFault::Read);
            const uchar* run = src + pos;
            const qint64 inside = std::clamp<qint64>(width - x, 0, value);
            write(x, y, inside, [run, nibbles](qint64 i) {
                return nibbles ? uchar(i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i];
            });
            x += inside;
            pos += padded;
            break;
        }
        }
    }
}

} // namespace

void check(const uchar* codes, qint64 size, qint64 width, qint64 rows, bool nibbles)
{
    walk(codes, size, width, rows, nibbles, [](qint64, qint64, qint64, auto&&) {});
}

void expand(const uchar* codes, qint64 size, bool nibbles, const QRgb* colors, QImage& image)
{
    image.fill(colors[0]);
    const qint64 rows = image.height();
    walk(codes, size, image.width(), rows, nibbles, [&](qint64 x, qint64 y, qint64 count, auto&& indexAt) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(rows - 1 - y))) + x;
        for (qint64 i = 0; i < count; ++i)
            line[i] = colors[indexAt(i)];
    });
}

} // namespace DibRle
