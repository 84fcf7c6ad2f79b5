/*
 * Draws images without smoothing and turns one colour of an image transparent.
 */
#include "imaging/rasterdraw.h"

#include <QPainter>

namespace RasterDraw {

void drawNearest(QPainter& painter, const QRect& target, const QImage& source)
{
    if (source.isNull() || target.isEmpty())
        return;
    // Saved and restored so that the changed hint does not leak into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, source);
    painter.restore();
}

QImage withColorKey(const QImage& source, QRgb key)
{
    QImage keyed = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb wanted = key & RGB_MASK;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        // With key 0x00FF00FF, 0xFFFF00FF becomes 0 and 0x00102030 becomes 0xFF102030.
        for (int x = 0; x < keyed.width(); ++x)
            line[x] = (line[x] & RGB_MASK) == wanted ? 0u : (line[x] | ~RGB_MASK);
    }
    return keyed;
}

} // namespace RasterDraw
