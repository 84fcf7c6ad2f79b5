#pragma once

#include "formats/metafile/player/metadc.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>

class QPainter;

// The clipping of a metafile's drawing, in destination pixels: the device context's clipping
// region (MetaDc::clip, saved and restored with the context) combined with regions by the modes
// Gdi::RgnAnd to Gdi::RgnCopy, and put on the painter, within the destination rectangle, before
// the first drawing after it changed. Boxes and offsets that map beyond MetaLimits::MaxCoordinatePx
// change nothing.
class MetaClip {
public:
    explicit MetaClip(const QRect& clipRect) : clipRect_(clipRect) {}

    // The rectangles (right and bottom edges outside them), mapped by toDest, as a region of
    // destination pixels, each pixel once however they overlap; a rectangle that maps beyond
    // MetaLimits::MaxCoordinatePx is left out.
    static QRegion destRegion(const QList<QRect>& rects, const QTransform& toDest);

    // The device context's clipping changed by other means (a restore): apply() puts it anew.
    void invalidate() { dirty_ = true; }
    // region combined with dc's clipping (the whole destination where there is none) by mode.
    void combine(MetaDc& dc, const QRegion& region, int mode);
    // IntersectClipRect and ExcludeClipRect with a box already in destination pixels.
    void intersect(MetaDc& dc, const QRectF& destBox);
    void exclude(MetaDc& dc, const QRectF& destBox);
    // OffsetClipRgn by destOffset destination pixels; nothing without a clipping region.
    void offset(MetaDc& dc, QPointF destOffset);
    // The clipping ends: the whole destination again.
    void end(MetaDc& dc);
    // A path's outline in destination pixels, filled by dc's fill rule, combined by mode. An
    // outline reaching further than the destination's own size beyond it is not taken: a region
    // costs a band per row it spans.
    void combineOutline(MetaDc& dc, const QPolygonF& destOutline, int mode);
    // Puts dc's clipping on painter when it changed since the last time, resetting painter's
    // transform then.
    void apply(QPainter& painter, const MetaDc& dc);

private:
    QRect clipRect_;
    bool dirty_ = true;
};
