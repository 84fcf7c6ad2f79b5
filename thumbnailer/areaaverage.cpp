#include "thumbnailer/areaaverage.h"

#include "raster/imagelimits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace AreaAverage {

namespace {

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

// The values summed of a pixel: red, green and blue, or with alpha, the alpha and the three
// colours premultiplied by it. The sums stay below 2^43: a target pixel gathers weights of
// width x height of the image (at most ImageLimits::MaxPixels, 2^27) times 255 x 255.
template <bool Alpha>
struct Channels {
    static constexpr std::size_t Count = Alpha ? 4 : 3;

    static void values(Argb::Color pixel, std::uint64_t* out)
    {
        const std::uint64_t alpha = Alpha ? std::uint64_t(Argb::alpha(pixel)) : 1;
        out[0] = std::uint64_t(Argb::red(pixel)) * alpha;
        out[1] = std::uint64_t(Argb::green(pixel)) * alpha;
        out[2] = std::uint64_t(Argb::blue(pixel)) * alpha;
        if constexpr (Alpha)
            out[3] = alpha;
    }

    // The pixel of the sums of a target pixel whose weights add up to total.
    static Argb::Color average(const std::uint64_t* sums, std::uint64_t total)
    {
        if constexpr (Alpha) {
            const std::uint64_t weight = sums[3];
            if (weight == 0)
                return 0;
            const auto channel = [&](std::size_t c) { return int((sums[c] + weight / 2) / weight); };
            return Argb::rgba(channel(0), channel(1), channel(2), int((weight + total / 2) / total));
        } else {
            const auto channel = [&](std::size_t c) { return int((sums[c] + total / 2) / total); };
            return Argb::rgb(channel(0), channel(1), channel(2));
        }
    }
};

template <bool Alpha>
void average(const RasterImage& image, RasterImage& out)
{
    using Pixel = Channels<Alpha>;
    constexpr std::size_t Count = Pixel::Count;
    const ImageSides from{image.width(), image.height()};
    const ImageSides target{out.width(), out.height()};
    const std::vector<Share> columns = shares(from.width, target.width);
    const std::vector<Share> rows = shares(from.height, target.height);
    const std::uint64_t total = std::uint64_t(from.width) * std::uint64_t(from.height);
    // The sums of the target row being summed and of the next, weighed by their areas: a source
    // row lies in at most those two.
    const std::size_t rowValues = std::size_t(target.width) * Count;
    std::vector<std::uint64_t> sums(2 * rowValues);
    std::vector<std::uint64_t> rowSums(rowValues);
    int current = 0;
    const auto finishRow = [&] {
        Argb::Color* line = out.colors(current);
        for (int x = 0; x < target.width; ++x)
            line[x] = Pixel::average(sums.data() + Count * std::size_t(x), total);
        std::copy(sums.begin() + std::ptrdiff_t(rowValues), sums.end(), sums.begin());
        std::fill(sums.begin() + std::ptrdiff_t(rowValues), sums.end(), 0);
        ++current;
    };
    for (int y = 0; y < from.height; ++y) {
        const Share& share = rows[std::size_t(y)];
        while (current < share.first)
            finishRow();
        std::fill(rowSums.begin(), rowSums.end(), 0);
        const Argb::Color* line = image.colors(y);
        for (int x = 0; x < from.width; ++x) {
            std::uint64_t values[Count];
            Pixel::values(line[x], values);
            const Share& column = columns[std::size_t(x)];
            std::uint64_t* first = rowSums.data() + std::size_t(column.first) * Count;
            for (std::size_t c = 0; c < Count; ++c)
                first[c] += values[c] * column.firstWeight;
            if (column.secondWeight > 0) {
                for (std::size_t c = 0; c < Count; ++c)
                    first[c + Count] += values[c] * column.secondWeight;
            }
        }
        for (std::size_t i = 0; i < rowValues; ++i) {
            sums[i] += rowSums[i] * share.firstWeight;
            sums[i + rowValues] += rowSums[i] * share.secondWeight;
        }
    }
    while (current < target.height)
        finishRow();
}

} // namespace

RasterImage scaled(const RasterImage& image, ImageSides target)
{
    RasterImage out = ImageLimits::allocate(target.width, target.height, image.layout());
    if (image.layout() == PixelLayout::Argb32)
        average<true>(image, out);
    else
        average<false>(image, out);
    return out;
}

} // namespace AreaAverage
