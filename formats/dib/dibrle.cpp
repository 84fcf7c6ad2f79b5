/*
 * Turns run-length codes into pixels through one walker that serves both a dry run and the real
 * one. walk() keeps the position, the bounds checks and the clipping; the callback it is given
 * either drops each stretch (check) or colours it (expand). Because both take the same path, codes
 * that pass check() do not raise in expand() for the same picture size.
 */
#include "formats/dib/dibrle.h"

#include "base/platformfaults.h"

#include <algorithm>

namespace DibRle {

namespace {

// Walks the codes and hands each stretch of pixels inside the picture to
// write(x, y, count, indexAt), y counted in file order; indexAt(i) is the stretch's i-th index.
template <class Write>
void walk(const unsigned char* src, std::int64_t size, std::int64_t width, std::int64_t rows, bool nibbles, Write&& write)
{
    std::int64_t pos = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    while (y < rows) {
        if (size - pos < 2) {
            // Without an end-of-bitmap code the data may stop only when the last row is full.
            if (y == rows - 1 && x >= width)
                return;
            raiseFault(PlatformFault::Read);
        }
        const int count = src[pos];
        const int value = src[pos + 1];
        pos += 2;
        if (count > 0) {
            // A move can leave x beyond the row, hence the lower bound: width 10 with x 8 and
            // count 5 writes 2 pixels, with x 12 none.
            const std::int64_t inside = std::clamp<std::int64_t>(width - x, 0, count);
            write(x, y, inside, [value, nibbles](std::int64_t i) {
                return nibbles ? (unsigned char)(i % 2 ? value & 0x0F : value >> 4) : (unsigned char)(value);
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
            const std::int64_t bytes = nibbles ? (value + 1) / 2 : value;
            // RLE4 with value 5 has 3 bytes of nibbles and takes 4; the source advances by all of
            // them even when the row clips the run.
            const std::int64_t padded = (bytes + 1) & ~std::int64_t(1);
            if (size - pos < padded)
                raiseFault(PlatformFault::Read);
            const unsigned char* run = src + pos;
            const std::int64_t inside = std::clamp<std::int64_t>(width - x, 0, value);
            write(x, y, inside, [run, nibbles](std::int64_t i) {
                return nibbles ? (unsigned char)(i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i];
            });
            x += inside;
            pos += padded;
            break;
        }
        }
    }
}

} // namespace

void check(const unsigned char* codes, std::int64_t size, std::int64_t width, std::int64_t rows, bool nibbles)
{
    walk(codes, size, width, rows, nibbles, [](std::int64_t, std::int64_t, std::int64_t, auto&&) {});
}

void expand(const unsigned char* codes, std::int64_t size, bool nibbles, const Argb::Color* colors, RasterImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        std::fill_n(image.colors(y), image.width(), colors[0]);
    const std::int64_t rows = image.height();
    walk(codes, size, image.width(), rows, nibbles, [&](std::int64_t x, std::int64_t y, std::int64_t count, auto&& indexAt) {
        // The loop in walk() keeps y below rows, so file row 0 lands on the bottom line, rows - 1.
        Argb::Color* line = image.colors(int(rows - 1 - y)) + x;
        for (std::int64_t i = 0; i < count; ++i)
            line[i] = colors[indexAt(i)];
    });
}

} // namespace DibRle
