/*
 * Keeps a device context's clipping as a region of destination pixels and hands it to the painter
 * only after a change. Boxes, rectangles and path outlines become a QRegion, which combine()
 * merges into the MetaDc by mode, marking the clipping dirty; apply() clears that mark. The region
 * lives in the MetaDc but the mark lives here, so code that swaps the context itself must call
 * invalidate() before the next apply().
 */
#include "formats/metafile/player/metaclip.h"

#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/metalimits.h"

#include <QPainter>

#include <cmath>

namespace {

// A union of many rectangles, formed pairwise so that its cost grows with n log n, not n^2.
QRegion unite(const QList<QRect>& rects, qsizetype from, qsizetype to)
{
    if (to - from == 1)
        return QRegion(rects[from]);
    if (to <= from)
        return {};
    const qsizetype middle = from + (to - from) / 2;
    return unite(rects, from, middle) | unite(rects, middle, to);
}

} // namespace

QRegion MetaClip::destRegion(const QList<QRect>& rects, const QTransform& toDest)
{
    QList<QRect> mapped;
    mapped.reserve(rects.size());
    for (const QRect& r : rects) {
        // Right and bottom edges lie outside the rectangle: x() + width() is the right edge.
        const QRectF d = toDest.mapRect(QRectF(r.x(), r.y(), r.width(), r.height()));
        if (!MetaLimits::withinCoordinates(d))
            continue;
        // QRect's corner constructor takes an inclusive bottom right corner, hence the - 1: edges
        // at 2.4 and 5.6 round to 2 and 6 and cover pixels 2 to 5. Rectangles sharing an edge
        // round it alike, so they neither overlap nor leave a gap.
        const QRect pixels(QPoint(int(std::lround(d.left())), int(std::lround(d.top()))),
                           QPoint(int(std::lround(d.right())) - 1, int(std::lround(d.bottom())) - 1));
        if (!pixels.isEmpty())
            mapped.append(pixels);
    }
    return unite(mapped, 0, mapped.size());
}

void MetaClip::combine(MetaDc& dc, const QRegion& region, int mode)
{
    const QRegion current = dc.clipped ? dc.clip : QRegion(clipRect_);
    switch (mode) {
    case Gdi::RgnAnd: dc.clip = current & region; break;
    case Gdi::RgnOr: dc.clip = current | region; break;
    case Gdi::RgnXor: dc.clip = current ^ region; break;
    case Gdi::RgnDiff: dc.clip = current - region; break;
    case Gdi::RgnCopy: dc.clip = region; break;
    default: return;
    }
    dc.clipped = true;
    dirty_ = true;
}

void MetaClip::intersect(MetaDc& dc, const QRectF& destBox)
{
    if (MetaLimits::withinCoordinates(destBox))
        combine(dc, QRegion(destBox.toRect()), Gdi::RgnAnd);
}

void MetaClip::exclude(MetaDc& dc, const QRectF& destBox)
{
    if (MetaLimits::withinCoordinates(destBox))
        combine(dc, QRegion(destBox.toRect()), Gdi::RgnDiff);
}

void MetaClip::offset(MetaDc& dc, QPointF destOffset)
{
    if (!dc.clipped || !MetaLimits::withinCoordinates(QRectF(destOffset, QSizeF(0, 0))))
        return;
    dc.clip.translate(destOffset.toPoint());
    dirty_ = true;
}

void MetaClip::end(MetaDc& dc)
{
    dc.clipped = false;
    dc.clip = QRegion();
    dirty_ = true;
}

void MetaClip::combineOutline(MetaDc& dc, const QPolygonF& destOutline, int mode)
{
    // Three times the destination's size, centred on it: 100 by 50 pixels at the origin allow x
    // from -100 to 200 and y from -50 to 100.
    const QRect reach = clipRect_.adjusted(-clipRect_.width(), -clipRect_.height(), clipRect_.width(), clipRect_.height());
    if (!MetaLimits::withinCoordinates(destOutline.boundingRect()) || !QRectF(reach).contains(destOutline.boundingRect()))
        return;
    combine(dc, QRegion(destOutline.toPolygon(), dc.fillRule), mode);
}

void MetaClip::apply(QPainter& painter, const MetaDc& dc)
{
    if (!dirty_)
        return;
    // The painter reads a clip in its current coordinates, so destination pixels need the identity
    // transform here. A caller sets its own transform after this call.
    painter.resetTransform();
    if (dc.clipped)
        painter.setClipRegion(dc.clip & clipRect_);
    else
        painter.setClipRect(clipRect_);
    dirty_ = false;
}
