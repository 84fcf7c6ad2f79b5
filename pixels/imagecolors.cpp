/*
 * Works on 32-bit pixels row by row: one function forces alpha to full, the other collects
 * distinct colours. The collecting one compares colours with alpha set to 0xFF, so pixels
 * differing only in alpha count once.
 */
#include "pixels/imagecolors.h"

#include <algorithm>
#include <unordered_set>

namespace ImageColors {

void makeOpaque(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::for_each(line, line + image.width(), [](QRgb& pixel) { pixel |= ~RGB_MASK; });
    }
    // Changes only the format label, not the pixels. Format_RGB32 expects alpha 0xFF, so the loop
    // has to run first.
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

std::optional<QList<QRgb>> firstSeen(const QImage& source, qsizetype limit, Pixels pixels)
{
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    // Format_RGB32 has no alpha to test, so all its pixels count in either mode.
    const bool skipTransparent = pixels == Pixels::Opaque && image.format() == QImage::Format_ARGB32;
    QList<QRgb> colors;
    std::unordered_set<QRgb> seen;
    // Neighbours often share a colour: the previous one is compared before the set is asked.
    QRgb previous = 0;
    bool havePrevious = false;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (skipTransparent && transparentAlpha(row[x]))
                continue;
            const QRgb rgb = row[x] | ~RGB_MASK;
            if (havePrevious && rgb == previous)
                continue;
            havePrevious = true;
            previous = rgb;
            if (seen.insert(rgb).second) {
                // Checked before appending: with a limit of 2, two colours are returned and a
                // third distinct one ends the search.
                if (colors.size() == limit)
                    return std::nullopt;
                colors.append(rgb);
            }
        }
    }
    return colors;
}

} // namespace ImageColors
