/*
 * Finds the palette entry closest to a colour by squared RGB distance, ignoring alpha.
 */
#include "pixels/palettemapper.h"

#include <algorithm>
#include <limits>

// An index is one byte, so entries after the first 256 could not be addressed.
PaletteMapper::PaletteMapper(const QList<QRgb>& palette) : palette_(palette.first(std::min<qsizetype>(palette.size(), 256)))
{
}

void PaletteMapper::map(const QRgb* colors, std::uint8_t* indices, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        indices[i] = index(colors[i]);
}

std::uint8_t PaletteMapper::nearest(const QList<QRgb>& palette, QRgb color)
{
    std::uint8_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    const qsizetype count = std::min<qsizetype>(palette.size(), 256);
    for (qsizetype i = 0; i < count; ++i) {
        const int dr = qRed(palette[i]) - qRed(color);
        const int dg = qGreen(palette[i]) - qGreen(color);
        const int db = qBlue(palette[i]) - qBlue(color);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins a tie: equal entries at 3 and 7 give 3. An empty
        // palette gives 0.
        if (distance < bestDistance) {
            best = std::uint8_t(i);
            bestDistance = distance;
        }
    }
    return best;
}
