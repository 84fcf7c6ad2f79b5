/*
 * Searches the palette in full for each colour the cache in index() does not hold; map() goes
 * through that cache, while nearest() called directly bypasses it. The mapper keeps its own copy
 * of the palette, cut to 256 entries so that an index fits a byte.
 */
#include "raster/palettemapper.h"

#include <algorithm>
#include <limits>

PaletteMapper::PaletteMapper(std::span<const Argb::Color> palette)
    : palette_(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), 256))
{
}

void PaletteMapper::map(const Argb::Color* colors, std::uint8_t* indices, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        indices[i] = index(colors[i]);
}

std::uint8_t PaletteMapper::nearest(std::span<const Argb::Color> palette, Argb::Color color)
{
    std::uint8_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    const std::size_t count = std::min<std::size_t>(palette.size(), 256);
    for (std::size_t i = 0; i < count; ++i) {
        const int dr = Argb::red(palette[i]) - Argb::red(color);
        const int dg = Argb::green(palette[i]) - Argb::green(color);
        const int db = Argb::blue(palette[i]) - Argb::blue(color);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so a later entry at the same distance does not replace an earlier one.
        if (distance < bestDistance) {
            best = std::uint8_t(i);
            bestDistance = distance;
        }
    }
    return best;
}
