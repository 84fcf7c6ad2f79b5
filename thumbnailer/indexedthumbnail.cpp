#include "thumbnailer/indexedthumbnail.h"

#include "thumbnailer/vectorblocksums.h"

#include <algorithm>
#include <cmath>
#include <thread>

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

std::uint32_t opaque(std::uint64_t r, std::uint64_t g, std::uint64_t b)
{
    return 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// What the blocks of a picture are summed with: the packed palette (and its pairs, for large
// pictures), or the channel tables of the vector units.
struct BlockSummer {
    Entries entries{};
    PairEntries pairs;
    bool vector = false;
    VectorBlockSums::ChannelTables tables{};
};

// Adds the red, green and blue of packed (one entry or a sum that has not carried) to rgb.
inline void addUnpacked(std::uint64_t packed, std::uint64_t* rgb)
{
    rgb[0] += packed & FieldMask;
    rgb[1] += (packed >> FieldBits) & FieldMask;
    rgb[2] += packed >> (2 * FieldBits);
}

// Red, green and blue of each of the first outWidth blocks of ky rows from firstRow, added to
// rgb pixel by pixel: a row of a block packed where it cannot carry, channel by channel where
// it can.
void sumBlocksPixelByPixel(const unsigned char* firstRow, std::ptrdiff_t rowBytes, int kx, int ky, int outWidth,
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
void averageBlockRows(const Indices& picture, int kx, int ky, const BlockSummer& summer, Rgb32& out, int oyBegin,
                      int oyEnd)
{
    const int outWidth = out.sides.width;
    const std::uint64_t count = std::uint64_t(kx) * std::uint64_t(ky);
    std::vector<std::uint64_t> rgb(3 * std::size_t(outWidth));
    for (int oy = oyBegin; oy < oyEnd; ++oy) {
        std::fill(rgb.begin(), rgb.end(), 0);
        const unsigned char* firstRow = picture.firstRow + std::ptrdiff_t(oy) * ky * picture.rowBytes;
        if (summer.vector)
            VectorBlockSums::add(firstRow, picture.rowBytes, ky, kx, outWidth, summer.tables, rgb.data());
        else
            sumBlocksPixelByPixel(firstRow, picture.rowBytes, kx, ky, outWidth, summer, rgb.data());
        std::uint32_t* line = out.pixels.data() + std::size_t(oy) * std::size_t(outWidth);
        const std::uint64_t* sum = rgb.data();
        for (int ox = 0; ox < outWidth; ++ox, sum += 3)
            line[ox] = opaque((sum[0] + count / 2) / count, (sum[1] + count / 2) / count, (sum[2] + count / 2) / count);
    }
}

// From this many pixels on, a second thread and the pair lookups pay for themselves.
constexpr std::int64_t LargePixels = std::int64_t(1) << 20;

BlockSummer blockSummer(const std::array<std::uint32_t, 256>& palette, bool large, int kx, Summing summing)
{
    BlockSummer summer;
    summer.vector = summing == Summing::Fastest && VectorBlockSums::available();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint32_t c = palette[i];
        const std::uint64_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        summer.entries[i] = r | g << FieldBits | b << (2 * FieldBits);
        summer.tables[0][i] = std::uint8_t(r);
        summer.tables[1][i] = std::uint8_t(g);
        summer.tables[2][i] = std::uint8_t(b);
    }
    if (large && kx > 1 && !summer.vector)
        summer.pairs = pairEntries(summer.entries);
    return summer;
}

// The average colour of each kx x ky block, the blocks that fit whole; a large image in two
// halves at once.
Rgb32 averageBlocks(const Indices& picture, const std::array<std::uint32_t, 256>& palette, int kx, int ky,
                    Summing summing)
{
    Rgb32 out;
    out.sides = {picture.sides.width / kx, picture.sides.height / ky};
    out.pixels.resize(std::size_t(out.sides.width) * std::size_t(out.sides.height));
    const bool large = std::int64_t(picture.sides.width) * picture.sides.height >= LargePixels;
    const BlockSummer summer = blockSummer(palette, large, kx, summing);
    const auto rows = [&](int begin, int end) { averageBlockRows(picture, kx, ky, summer, out, begin, end); };
    const int outHeight = out.sides.height;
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

Rgb32 inColours(const Indices& picture, const std::array<std::uint32_t, 256>& palette)
{
    Rgb32 out;
    out.sides = picture.sides;
    out.pixels.reserve(std::size_t(picture.sides.width) * std::size_t(picture.sides.height));
    for (int y = 0; y < picture.sides.height; ++y) {
        const unsigned char* row = picture.firstRow + y * picture.rowBytes;
        for (int x = 0; x < picture.sides.width; ++x)
            out.pixels.push_back(palette[row[x]] | 0xff000000u);
    }
    return out;
}

// How one source line (a column or a row) of a side of `from` lines falls on a side of `to`
// lines (to <= from), in units of 1 / (from x to) of the side: line i covers [i * to, (i + 1) *
// to), target line t covers [t * from, (t + 1) * from), so a source line lies in at most two
// target lines, with the weights of the parts.
struct Share {
    int first = 0;
    std::uint64_t firstWeight = 0;
    std::uint64_t secondWeight = 0; // to line first + 1
};

std::vector<Share> shares(int from, int to)
{
    std::vector<Share> result(static_cast<std::size_t>(from));
    for (int i = 0; i < from; ++i) {
        const std::int64_t begin = std::int64_t(i) * to, end = begin + to;
        const int first = int(begin / from);
        const std::int64_t boundary = std::int64_t(first + 1) * from;
        Share& share = result[std::size_t(i)];
        share.first = first;
        share.firstWeight = std::uint64_t(std::min(end, boundary) - begin);
        share.secondWeight = std::uint64_t(std::max<std::int64_t>(end - boundary, 0));
    }
    return result;
}

} // namespace

Sides fittedSides(Sides image, int longestPx)
{
    const int longest = std::max(image.width, image.height);
    if (longest <= longestPx || image.width <= 0 || image.height <= 0)
        return image;
    const double scale = double(longestPx) / longest;
    return {std::max(1, int(std::lround(image.width * scale))), std::max(1, int(std::lround(image.height * scale)))};
}

Rgb32 areaAveraged(const Rgb32& image, Sides target)
{
    const Sides from = image.sides;
    const std::vector<Share> columns = shares(from.width, target.width);
    const std::vector<Share> rows = shares(from.height, target.height);
    Rgb32 out;
    out.sides = target;
    out.pixels.resize(std::size_t(target.width) * std::size_t(target.height));
    const std::uint64_t total = std::uint64_t(from.width) * std::uint64_t(from.height);
    // Red, green and blue of the target row being summed and of the next, weighed by their areas:
    // a source row lies in at most those two.
    const std::size_t rowValues = std::size_t(target.width) * 3;
    std::vector<std::uint64_t> sums(2 * rowValues);
    std::vector<std::uint64_t> rowSums(rowValues);
    int current = 0;
    const auto finishRow = [&] {
        std::uint32_t* line = out.pixels.data() + std::size_t(current) * std::size_t(target.width);
        for (int x = 0; x < target.width; ++x) {
            const std::uint64_t* rgb = sums.data() + 3 * std::size_t(x);
            line[x] = opaque((rgb[0] + total / 2) / total, (rgb[1] + total / 2) / total, (rgb[2] + total / 2) / total);
        }
        std::copy(sums.begin() + std::ptrdiff_t(rowValues), sums.end(), sums.begin());
        std::fill(sums.begin() + std::ptrdiff_t(rowValues), sums.end(), 0);
        ++current;
    };
    for (int y = 0; y < from.height; ++y) {
        const Share& share = rows[std::size_t(y)];
        while (current < share.first)
            finishRow();
        std::fill(rowSums.begin(), rowSums.end(), 0);
        const std::uint32_t* line = image.pixels.data() + std::size_t(y) * std::size_t(from.width);
        for (int x = 0; x < from.width; ++x) {
            const std::uint64_t rgb[3] = {(line[x] >> 16) & 255, (line[x] >> 8) & 255, line[x] & 255};
            const Share& column = columns[std::size_t(x)];
            std::uint64_t* first = rowSums.data() + std::size_t(column.first) * 3;
            for (int c = 0; c < 3; ++c) {
                first[c] += rgb[c] * column.firstWeight;
                if (column.secondWeight > 0)
                    first[c + 3] += rgb[c] * column.secondWeight;
            }
        }
        for (std::size_t i = 0; i < rowValues; ++i) {
            sums[i] += rowSums[i] * share.firstWeight;
            sums[i + rowValues] += rowSums[i] * share.secondWeight;
        }
    }
    while (current < target.height)
        finishRow();
    return out;
}

Rgb32 scaledDown(const Indices& picture, const std::array<std::uint32_t, 256>& palette, int longestPx, Summing summing)
{
    const Sides target = fittedSides(picture.sides, longestPx);
    if (target == picture.sides)
        return inColours(picture, palette);
    // Blocks no larger than the part of the image each thumbnail pixel stands for.
    const int kx = std::max(1, picture.sides.width / target.width);
    const int ky = std::max(1, picture.sides.height / target.height);
    Rgb32 blocks = averageBlocks(picture, palette, kx, ky, summing);
    if (blocks.sides == target)
        return blocks;
    return areaAveraged(blocks, target);
}

} // namespace IndexedThumbnail
