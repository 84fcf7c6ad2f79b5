#include "thumbnailer/indexedthumbnail.h"

#include "raster/imagelimits.h"
#include "thumbnailer/areaaverage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace IndexedThumbnail {

namespace {

// Red, green and blue of a palette entry in one 64-bit word, 21 bits each, so that one addition
// per pixel sums all three: a block of up to MaxPackedPixels pixels cannot carry into the next.
constexpr int FieldBits = 21;
constexpr std::uint64_t FieldMask = (std::uint64_t(1) << FieldBits) - 1;
constexpr std::int64_t MaxPackedPixels = std::int64_t(FieldMask / 255);

using Entries = std::array<std::uint64_t, 256>;

// The packed entries of every pair of indices, the first in the low byte: one lookup adds two
// pixels. Worth its 512 KiB only for large images.
using PairEntries = std::vector<std::uint64_t>;

PairEntries pairEntries(const Entries& entries)
{
    PairEntries pairs(std::size_t(256) * 256);
    for (std::size_t second = 0; second < 256; ++second) {
        std::uint64_t* row = pairs.data() + second * 256;
        for (std::size_t first = 0; first < 256; ++first)
            row[first] = entries[first] + entries[second];
    }
    return pairs;
}

inline std::size_t pairAt(const unsigned char* pixels)
{
    return std::size_t(pixels[0]) | std::size_t(pixels[1]) << 8;
}

// The sum of kx palette entries, packed: four running sums, so that the additions of one do not
// wait for those of another, two pixels a lookup when pairs are given.
std::uint64_t packedSum(const unsigned char* row, int kx, const Entries& entries, const PairEntries& pairs)
{
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    if (!pairs.empty()) {
        const std::uint64_t* pair = pairs.data();
        for (; i + 8 <= kx; i += 8) {
            s0 += pair[pairAt(row + i)];
            s1 += pair[pairAt(row + i + 2)];
            s2 += pair[pairAt(row + i + 4)];
            s3 += pair[pairAt(row + i + 6)];
        }
        for (; i + 2 <= kx; i += 2)
            s0 += pair[pairAt(row + i)];
    }
    for (; i + 4 <= kx; i += 4) {
        s0 += entries[row[i]];
        s1 += entries[row[i + 1]];
        s2 += entries[row[i + 2]];
        s3 += entries[row[i + 3]];
    }
    for (; i < kx; ++i)
        s0 += entries[row[i]];
    return s0 + s1 + s2 + s3;
}

// What the blocks of a picture are summed with: the packed palette, and its pairs for large
// pictures.
struct BlockSummer {
    Entries entries{};
    PairEntries pairs;
};

// Adds the red, green and blue of packed (one entry or a sum that has not carried) to rgb.
inline void addUnpacked(std::uint64_t packed, std::uint64_t* rgb)
{
    rgb[0] += packed & FieldMask;
    rgb[1] += (packed >> FieldBits) & FieldMask;
    rgb[2] += packed >> (2 * FieldBits);
}

// Red, green and blue of each of the first outWidth blocks of ky rows from firstRow, added to
// rgb: a row of a block packed where it cannot carry, channel by channel where it can.
void sumBlocks(const unsigned char* firstRow, std::ptrdiff_t rowBytes, int kx, int ky, int outWidth,
               const BlockSummer& summer, std::uint64_t* rgb)
{
    const bool packed = kx <= MaxPackedPixels;
    for (int y = 0; y < ky; ++y) {
        const unsigned char* row = firstRow + y * rowBytes;
        for (int ox = 0; ox < outWidth; ++ox, row += kx) {
            std::uint64_t* sum = rgb + 3 * std::size_t(ox);
            if (packed) {
                addUnpacked(packedSum(row, kx, summer.entries, summer.pairs), sum);
                continue;
            }
            for (int i = 0; i < kx; ++i)
                addUnpacked(summer.entries[row[i]], sum);
        }
    }
}

// The rows oyBegin to oyEnd of averageBlocks()'s result (threads write rows of their own).
void averageBlockRows(const RasterImage& picture, int kx, int ky, const BlockSummer& summer, RasterImage& out,
                      int oyBegin, int oyEnd)
{
    const int outWidth = out.width();
    const std::uint64_t count = std::uint64_t(kx) * std::uint64_t(ky);
    const auto average = [count](std::uint64_t sum) { return int((sum + count / 2) / count); };
    std::vector<std::uint64_t> rgb(3 * std::size_t(outWidth));
    for (int oy = oyBegin; oy < oyEnd; ++oy) {
        std::fill(rgb.begin(), rgb.end(), 0);
        sumBlocks(picture.row(oy * ky), picture.stride(), kx, ky, outWidth, summer, rgb.data());
        Argb::Color* line = out.colors(oy);
        const std::uint64_t* sum = rgb.data();
        for (int ox = 0; ox < outWidth; ++ox, sum += 3)
            line[ox] = Argb::rgb(average(sum[0]), average(sum[1]), average(sum[2]));
    }
}

// From this many pixels on, a second thread and the pair lookups pay for themselves.
constexpr std::int64_t LargePixels = std::int64_t(1) << 20;

BlockSummer blockSummer(const std::array<Argb::Color, 256>& palette, bool large, int kx)
{
    BlockSummer summer;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint64_t r = std::uint64_t(Argb::red(palette[i]));
        const std::uint64_t g = std::uint64_t(Argb::green(palette[i]));
        const std::uint64_t b = std::uint64_t(Argb::blue(palette[i]));
        summer.entries[i] = r | g << FieldBits | b << (2 * FieldBits);
    }
    if (large && kx > 1)
        summer.pairs = pairEntries(summer.entries);
    return summer;
}

// The average colour of each kx x ky block, the blocks that fit whole; a large image in two
// halves at once.
RasterImage averageBlocks(const RasterImage& picture, int kx, int ky)
{
    RasterImage out = ImageLimits::allocate(picture.width() / kx, picture.height() / ky, PixelLayout::Rgb32);
    const bool large = std::int64_t(picture.width()) * picture.height() >= LargePixels;
    const BlockSummer summer = blockSummer(picture.colorTable(), large, kx);
    const auto rows = [&](int begin, int end) { averageBlockRows(picture, kx, ky, summer, out, begin, end); };
    const int outHeight = out.height();
    if (!large || outHeight < 2) {
        rows(0, outHeight);
        return out;
    }
    const int half = outHeight / 2;
    std::thread lower(rows, half, outHeight);
    rows(0, half);
    lower.join();
    return out;
}

} // namespace

RasterImage scaledDown(const RasterImage& picture, ImageSides target)
{
    // Blocks no larger than the part of the image each thumbnail pixel stands for.
    const int kx = std::max(1, picture.width() / target.width);
    const int ky = std::max(1, picture.height() / target.height);
    RasterImage blocks = averageBlocks(picture, kx, ky);
    if (blocks.width() == target.width && blocks.height() == target.height)
        return blocks;
    return AreaAverage::scaled(blocks, target);
}

} // namespace IndexedThumbnail
