#include "formats/metafile/player/metacanvas.h"

#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/metalimits.h"
#include "formats/metafile/player/charsetdecoder.h"
#include "formats/metafile/player/metatext.h"
#include "imaging/rasterdraw.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// The work budget in destination pixels per pixel of the destination's area.
constexpr qint64 BudgetPerPixel = 4096;
constexpr qint64 MinimumBudgetArea = 320 * 240;

// Dash patterns of the pen styles in pixels, as one-pixel pens draw them.
const QList<qreal>& dashesOf(int style)
{
    static const QList<qreal> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
    static const QList<qreal> none;
    switch (style) {
    case Gdi::PsDash: return dash;
    case Gdi::PsDot: return dot;
    case Gdi::PsDashDot: return dashDot;
    case Gdi::PsDashDotDot: return dashDotDot;
    case Gdi::PsAlternate: return alternate;
    default: return none;
    }
}

Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case Gdi::HsHorizontal: return Qt::HorPattern;
    case Gdi::HsVertical: return Qt::VerPattern;
    case Gdi::HsFDiagonal: return Qt::FDiagPattern;
    case Gdi::HsBDiagonal: return Qt::BDiagPattern;
    case Gdi::HsCross: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// The raster operation of each ROP2 mode, R2_BLACK (1) to R2_WHITE (16), with the pen or brush
// as the source; R2_NOP draws nothing and is not in the table.
QPainter::CompositionMode compositionOf(int rop2)
{
    using P = QPainter;
    static const P::CompositionMode modes[16] = {
        P::RasterOp_ClearDestination,              // R2_BLACK
        P::RasterOp_NotSourceAndNotDestination,    // R2_NOTMERGEPEN
        P::RasterOp_NotSourceAndDestination,       // R2_MASKNOTPEN
        P::RasterOp_NotSource,                     // R2_NOTCOPYPEN
        P::RasterOp_SourceAndNotDestination,       // R2_MASKPENNOT
        P::RasterOp_NotDestination,                // R2_NOT
        P::RasterOp_SourceXorDestination,          // R2_XORPEN
        P::RasterOp_NotSourceOrNotDestination,     // R2_NOTMASKPEN
        P::RasterOp_SourceAndDestination,          // R2_MASKPEN
        P::RasterOp_NotSourceXorDestination,       // R2_NOTXORPEN
        P::CompositionMode_SourceOver,             // R2_NOP, never drawn
        P::RasterOp_NotSourceOrDestination,        // R2_MERGENOTPEN
        P::CompositionMode_SourceOver,             // R2_COPYPEN
        P::RasterOp_SourceOrNotDestination,        // R2_MERGEPENNOT
        P::RasterOp_SourceOrDestination,           // R2_MERGEPEN
        P::RasterOp_SetDestination,                // R2_WHITE
    };
    return rop2 >= Gdi::R2Black && rop2 <= Gdi::R2White ? modes[rop2 - Gdi::R2Black] : P::CompositionMode_SourceOver;
}

// Whether the raster operation keeps the destination's alpha (and so may leave colour in a
// transparent pixel): those that read the destination and do not set every bit of the result.
bool keepsDestinationAlpha(QPainter::CompositionMode mode)
{
    switch (mode) {
    case QPainter::RasterOp_NotSourceAndDestination:
    case QPainter::RasterOp_NotDestination:
    case QPainter::RasterOp_SourceXorDestination:
    case QPainter::RasterOp_SourceAndDestination:
    case QPainter::RasterOp_NotSourceXorDestination:
    case QPainter::RasterOp_NotSourceAndNotDestination:
    case QPainter::RasterOp_SourceAndNotDestination:
    case QPainter::RasterOp_NotSourceOrNotDestination:
    case QPainter::RasterOp_NotSourceOrDestination:
    case QPainter::RasterOp_SourceOrNotDestination:
        return true;
    default:
        return false;
    }
}

// The parametric angle, in degrees counterclockwise on the screen, of the point where the ray
// from the centre of box through p meets the ellipse in box.
double rayAngle(const QRectF& box, QPointF p)
{
    const QPointF c = box.center();
    const double a = box.width() / 2;
    const double b = box.height() / 2;
    return std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a) * 180 / M_PI;
}

} // namespace

MetaCanvas::MetaCanvas(QPainter& painter, const QRect& clipRect, const QTransform& deviceToDest)
    : painter_(painter), clipRect_(clipRect), deviceToDest_(deviceToDest), clip_(clipRect)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qint64 area = std::max<qint64>(qint64(clipRect.width()) * clipRect.height(), MinimumBudgetArea);
    budget_ = area * BudgetPerPixel;
}

MetaCanvas::~MetaCanvas()
{
    painter_.restore();
}

void MetaCanvas::restore(qint64 relative)
{
    dcs_.restore(relative);
    clip_.invalidate();
}

void MetaCanvas::setLogicalToDevice(const QTransform& transform)
{
    logicalToDevice_ = transform;
}

QColor MetaCanvas::color(quint32 colorRef) const
{
    if ((colorRef >> 24) == 1) {
        const QList<QRgb>& colors = dcs_.current().palette.colors;
        const quint32 index = colorRef & 0xFFFF;
        return index < quint32(colors.size()) ? QColor(colors[index]) : QColor(Qt::black);
    }
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The size of one logical unit in destination pixels, the mean of the two axes.
double MetaCanvas::scale() const
{
    return std::sqrt(std::abs(logicalToDest().determinant()));
}

QPen MetaCanvas::pen() const
{
    const MetaPen& p = dcs_.current().pen;
    if (p.style == Gdi::PsNull)
        return Qt::NoPen;
    const double s = scale();
    const double widthPx = p.width * s;
    if (!(widthPx >= 1.5)) {
        // One device pixel, with the style's dashes in pixels.
        QPen pen(p.color, 0);
        const QList<qreal>& dashes = p.style == Gdi::PsUserStyle ? p.dashes : dashesOf(p.style);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        return pen;
    }
    QPen pen(p.color, std::min(widthPx, MetaLimits::MaxPenWidthPx) / s);
    pen.setCapStyle(p.cap);
    pen.setJoinStyle(p.join);
    if (p.style == Gdi::PsUserStyle && !p.dashes.isEmpty())
        pen.setDashPattern(p.dashes);
    return pen;
}

QBrush MetaCanvas::brush(const MetaBrush& b) const
{
    switch (b.kind) {
    case MetaBrush::Null: return Qt::NoBrush;
    case MetaBrush::Hatched: return QBrush(b.color, hatchStyle(b.hatch));
    case MetaBrush::Pattern: {
        QBrush brush(b.pattern);
        // Patterns are laid on the destination's pixels, whatever the mapping.
        brush.setTransform(logicalToDest().inverted());
        return brush;
    }
    default: return QBrush(b.color);
    }
}

bool MetaCanvas::prepare(const QRectF& logicalBounds, qint64 points, Mix mix)
{
    if (exhausted())
        return false;
    const int rop2 = mix == Mix::Rop2 ? dcs_.current().rop2 : Gdi::R2CopyPen;
    if (rop2 == Gdi::R2Nop)
        return false;
    const QRectF bounds = logicalToDest().mapRect(logicalBounds);
    if (!MetaLimits::withinCoordinates(bounds))
        return false;
    const QRectF covered = bounds.intersected(clipRect_);
    budget_ -= qint64(covered.width() * covered.height()) + points + 1;
    if (exhausted())
        return false;
    clip_.apply(painter_, dcs_.current());
    painter_.setTransform(logicalToDest());
    const QPainter::CompositionMode composition = compositionOf(rop2);
    painter_.setCompositionMode(composition);
    settleRect_ = QRect();
    if (keepsDestinationAlpha(composition))
        settleRect_ = covered.toAlignedRect();
    const MetaDc& dc = dcs_.current();
    painter_.setBackgroundMode(dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(dc.bkColor);
    return true;
}

void MetaCanvas::settle()
{
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect area = settleRect_;
    settleRect_ = QRect();
    if (area.isEmpty() || painter_.device()->devType() != QInternal::Image)
        return;
    // The raster operations work on all bits of a premultiplied pixel but its alpha: in a pixel
    // less than opaque they can leave a colour above the alpha, which is no colour at all. Such
    // a channel is held at the alpha; a transparent pixel stays transparent.
    auto* image = static_cast<QImage*>(painter_.device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRect rows = area & image->rect();
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = rows.left(); x <= rows.right(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a == 255)
                continue;
            line[x] = qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a), a);
        }
    }
}

void MetaCanvas::drawShape(const QPainterPath& shape, bool fill, bool stroke)
{
    if (inPath()) {
        addToPath(shape);
        return;
    }
    if (!prepare(shape.controlPointRect(), shape.elementCount(), Mix::Rop2))
        return;
    painter_.setPen(stroke ? pen() : QPen(Qt::NoPen));
    painter_.setBrush(fill ? brush() : QBrush(Qt::NoBrush));
    painter_.drawPath(shape);
    settle();
}

void MetaCanvas::drawPolygonal(const QPolygonF& points, bool closed)
{
    if (points.isEmpty())
        return;
    if (inPath()) {
        QPainterPath shape;
        shape.addPolygon(points);
        if (closed)
            shape.closeSubpath();
        addToPath(shape);
        return;
    }
    if (!prepare(points.boundingRect(), points.size(), Mix::Rop2))
        return;
    painter_.setPen(pen());
    if (closed) {
        painter_.setBrush(brush());
        painter_.drawPolygon(points, dcs_.current().fillRule);
    } else {
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPolyline(points);
    }
    settle();
}

bool MetaCanvas::pathHasRoom(qint64 elements)
{
    if (!pathOverflow_ && qint64(path_.elementCount()) + elements <= MetaLimits::MaxPoints)
        return true;
    // The bracket stays open so that its remaining shapes are dropped, not drawn; the path
    // draws nothing.
    path_ = QPainterPath();
    pathOverflow_ = true;
    return false;
}

void MetaCanvas::addToPath(const QPainterPath& shape)
{
    if (!pathHasRoom(shape.elementCount()))
        return;
    path_.addPath(shape);
    figureOpen_ = false;
}

void MetaCanvas::startFigure(QPointF from)
{
    // A drawing from the current position continues the open figure that ends there; elsewhere
    // (a move before the bracket began, an empty path, after a closed figure or a shape of its
    // own) it starts a new figure at that position.
    if (!figureOpen_ || path_.elementCount() == 0 || path_.currentPosition() != from)
        path_.moveTo(from);
    figureOpen_ = true;
}

bool MetaCanvas::continuePath(const QPainterPath& shape)
{
    if (!inPath())
        return false;
    if (!pathHasRoom(shape.elementCount() + 1))
        return true;
    startFigure(shape.elementAt(0));
    // The shape's lines and curves go on one by one from its first point, which the figure now
    // ends at. QPainterPath::connectPath would not do: it drops a move that ends the path, and so
    // would join a figure begun by MOVETOEX to the one before it.
    for (int i = 1; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        if (e.isCurveTo() && i + 2 < shape.elementCount()) {
            path_.cubicTo(e, shape.elementAt(i + 1), shape.elementAt(i + 2));
            i += 2;
        } else if (e.isMoveTo()) {
            path_.moveTo(e);
        } else {
            path_.lineTo(e);
        }
    }
    return true;
}

void MetaCanvas::moveTo(QPointF p)
{
    dc().position = p;
    if (inPath() && pathHasRoom(1)) {
        path_.moveTo(p);
        figureOpen_ = true;
    }
}

void MetaCanvas::lineTo(QPointF p)
{
    const QPointF from = dc().position;
    dc().position = p;
    if (inPath()) {
        if (!pathHasRoom(2))
            return;
        startFigure(from);
        path_.lineTo(p);
        return;
    }
    drawPolygonal(QPolygonF{from, p}, false);
}

void MetaCanvas::polyline(const QPolygonF& points)
{
    drawPolygonal(points, false);
}

void MetaCanvas::polylineTo(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    QPolygonF line{dc().position};
    line += points;
    dc().position = points.last();
    if (inPath()) {
        if (!pathHasRoom(line.size() + 1))
            return;
        startFigure(line.first());
        for (QPointF p : points)
            path_.lineTo(p);
        return;
    }
    drawPolygonal(line, false);
}

void MetaCanvas::polyBezier(const QPolygonF& points)
{
    if (points.isEmpty())
        return;
    QPainterPath shape(points.first());
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        shape.cubicTo(points[i], points[i + 1], points[i + 2]);
    drawShape(shape, false, true);
}

void MetaCanvas::polyBezierTo(const QPolygonF& points)
{
    if (points.size() < 3)
        return;
    QPainterPath shape(dc().position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3)
        shape.cubicTo(points[i], points[i + 1], points[i + 2]);
    dc().position = shape.currentPosition();
    if (!continuePath(shape))
        drawShape(shape, false, true);
}

void MetaCanvas::polygons(const QList<QPolygonF>& polygons)
{
    if (polygons.size() == 1) {
        drawPolygonal(polygons.first(), true);
        return;
    }
    QPainterPath shape;
    shape.setFillRule(dc().fillRule);
    for (const QPolygonF& polygon : polygons) {
        shape.addPolygon(polygon);
        shape.closeSubpath();
    }
    drawShape(shape, true, true);
}

void MetaCanvas::polylines(const QList<QPolygonF>& polylines)
{
    for (const QPolygonF& line : polylines)
        drawPolygonal(line, false);
}

void MetaCanvas::rectangle(const QRectF& box)
{
    QPainterPath shape;
    shape.addRect(box.normalized());
    drawShape(shape, true, true);
}

void MetaCanvas::roundRect(const QRectF& box, QSizeF corner)
{
    QPainterPath shape;
    shape.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    drawShape(shape, true, true);
}

void MetaCanvas::ellipse(const QRectF& box)
{
    QPainterPath shape;
    shape.addEllipse(box.normalized());
    drawShape(shape, true, true);
}

void MetaCanvas::arc(const QRectF& rawBox, QPointF start, QPointF end, ArcKind kind)
{
    const QRectF box = rawBox.normalized();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const double from = rayAngle(box, start);
    double sweep = rayAngle(box, end) - from;
    if (dc().arcClockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath shape;
    if (kind == Pie)
        shape.moveTo(box.center());
    else
        shape.arcMoveTo(box, from);
    if (kind == OpenTo) {
        QPainterPath line(dc().position);
        line.lineTo(shape.currentPosition());
        shape = line;
    }
    shape.arcTo(box, from, sweep);
    if (kind == Pie || kind == Chord)
        shape.closeSubpath();
    if (kind == OpenTo) {
        dc().position = shape.currentPosition();
        if (continuePath(shape))
            return;
    }
    const bool closed = kind == Pie || kind == Chord;
    drawShape(shape, closed, true);
}

void MetaCanvas::setPixel(QPointF p, const QColor& color)
{
    if (inPath() || !prepare(QRectF(p, QSizeF(0, 0)), 1))
        return;
    const QPointF d = logicalToDest().map(p);
    painter_.resetTransform();
    painter_.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), color);
}

void MetaCanvas::patBlt(const QRectF& box, quint32 rop)
{
    QBrush fill;
    if (rop == Gdi::RopPatCopy)
        fill = brush();
    else if (rop == Gdi::RopBlackness)
        fill = QBrush(Qt::black);
    else if (rop == Gdi::RopWhiteness)
        fill = QBrush(Qt::white);
    else
        return;
    if (inPath() || !prepare(box.normalized(), 4))
        return;
    painter_.fillRect(box.normalized(), fill);
}

void MetaCanvas::text(QPointF reference, const QString& text, int options, const QRectF& box, const QList<double>& dx)
{
    // Glyph indices name glyphs of the writer's font, not characters.
    if (inPath() || text.isEmpty() || text.size() > MetaLimits::MaxTextChars || (options & Gdi::EtoGlyphIndex))
        return;
    MetaDc& dc = this->dc();
    const bool updateCp = dc.textAlign & Gdi::TaUpdateCp;
    if (updateCp)
        reference = dc.position;
    const bool haveBox = options & (Gdi::EtoOpaque | Gdi::EtoClipped);
    if (!prepare(haveBox ? box.normalized() : QRectF(reference, QSizeF(0, 0)), text.size()))
        return;
    if (options & Gdi::EtoOpaque)
        painter_.fillRect(box.normalized(), dc.bkColor);
    const MetaText line(dc.font, text, dx, logicalToDest());
    // A text whose box alone would cover the budget is out of any picture.
    budget_ -= line.costPx();
    if (exhausted())
        return;
    line.draw(painter_, dc, reference, options, box);
    if (updateCp && line.xScale() > 0)
        dc.position = reference + QPointF(line.widthPx() / line.xScale(), 0);
}

void MetaCanvas::narrowText(QPointF reference, QByteArrayView bytes, int options, const QRectF& box,
                            const QList<double>& dx)
{
    if (bytes.size() > MetaLimits::MaxTextChars)
        return;
    const CharsetDecoder::Decoded decoded = CharsetDecoder::decode(dc().font.charset, bytes);
    QList<double> advances;
    if (dx.size() >= bytes.size()) {
        advances.reserve(decoded.bytes.size());
        qsizetype at = 0;
        for (int count : decoded.bytes) {
            double advance = 0;
            for (int i = 0; i < count; ++i)
                advance += dx[at++];
            advances.append(advance);
        }
    }
    text(reference, decoded.text, options, box, advances);
}

void MetaCanvas::image(const QRectF& rawBox, const QImage& source, const QRectF& rawSource, quint32 rop)
{
    if (inPath() || source.isNull() || rawBox.width() == 0 || rawBox.height() == 0)
        return;
    if (!prepare(rawBox.normalized(), 4))
        return;
    QImage keyed = source;
    if (rop == Gdi::RopSrcAnd)
        keyed = RasterDraw::withColorKey(source, qRgb(255, 255, 255));
    else if (rop == Gdi::RopSrcPaint)
        keyed = RasterDraw::withColorKey(source, qRgb(0, 0, 0));
    drawImage(rawBox, keyed, rawSource);
}

void MetaCanvas::blendImage(const QRectF& rawBox, const QImage& source, const QRectF& rawSource, double opacity)
{
    if (inPath() || source.isNull() || rawBox.width() == 0 || rawBox.height() == 0 || !(opacity > 0))
        return;
    if (!prepare(rawBox.normalized(), 4))
        return;
    painter_.setOpacity(std::min(opacity, 1.0));
    drawImage(rawBox, source, rawSource);
    painter_.setOpacity(1);
}

void MetaCanvas::drawImage(const QRectF& rawBox, const QImage& source, const QRectF& rawSource)
{
    // A box of negative width or height mirrors the image, and so does a mapping that turns an
    // axis round. Under a mapping that only scales and moves, both mirrorings go into the image
    // and the box is mapped here: the painter's scaled drawing of an image under a mirroring
    // transform reads outside the image when the box lies between two pixel centres.
    bool mirrorX = rawBox.width() < 0;
    bool mirrorY = rawBox.height() < 0;
    QRectF box = rawBox.normalized();
    const QTransform toDest = logicalToDest();
    if (toDest.type() <= QTransform::TxScale) {
        mirrorX = mirrorX != (toDest.m11() < 0);
        mirrorY = mirrorY != (toDest.m22() < 0);
        box = toDest.mapRect(box);
        painter_.resetTransform();
    }
    const QImage drawn = source.mirrored(mirrorX, mirrorY);
    QRectF from = rawSource;
    if (mirrorX)
        from.moveLeft(source.width() - from.right());
    if (mirrorY)
        from.moveTop(source.height() - from.bottom());
    painter_.drawImage(box, drawn, from);
}

void MetaCanvas::beginPath()
{
    // The fill rule is set when the path is filled: setting it here would give the empty path
    // a first element, a move to the origin, from which the first line would be drawn.
    path_ = QPainterPath();
    pathOpen_ = true;
    pathOverflow_ = false;
    figureOpen_ = false;
}

void MetaCanvas::closeFigure()
{
    if (!inPath() || path_.elementCount() == 0)
        return;
    // The figure is closed back to its own first point, where the current position then is;
    // the next line or curve starts a figure of its own.
    path_.closeSubpath();
    figureOpen_ = false;
    dc().position = path_.currentPosition();
}

void MetaCanvas::abortPath()
{
    path_ = QPainterPath();
    pathOpen_ = false;
    pathOverflow_ = false;
    figureOpen_ = false;
}

void MetaCanvas::fillPath()
{
    const QPainterPath shape = path_;
    abortPath();
    QPainterPath closed = shape;
    closed.setFillRule(dc().fillRule);
    drawShape(closed, true, false);
}

void MetaCanvas::strokePath()
{
    const QPainterPath shape = path_;
    abortPath();
    drawShape(shape, false, true);
}

void MetaCanvas::strokeAndFillPath()
{
    QPainterPath shape = path_;
    abortPath();
    shape.setFillRule(dc().fillRule);
    drawShape(shape, true, true);
}

void MetaCanvas::selectClipPath(int mode)
{
    const QPainterPath shape = path_;
    abortPath();
    clip_.combineOutline(dc(), logicalToDest().map(shape).toFillPolygon(), mode);
}

void MetaCanvas::intersectClip(const QRectF& box)
{
    clip_.intersect(dc(), logicalToDest().mapRect(box.normalized()));
}

void MetaCanvas::excludeClip(const QRectF& box)
{
    clip_.exclude(dc(), logicalToDest().mapRect(box.normalized()));
}

void MetaCanvas::offsetClip(QPointF offset)
{
    const QTransform t = logicalToDest();
    clip_.offset(dc(), t.map(offset) - t.map(QPointF(0, 0)));
}

void MetaCanvas::selectClip(const QList<QRect>& deviceRects, int mode)
{
    if (mode == Gdi::RgnCopy && deviceRects.isEmpty()) {
        clip_.end(dc());
        return;
    }
    budget_ -= deviceRects.size();
    clip_.combine(dc(), MetaClip::destRegion(deviceRects, deviceToDest_), mode);
}

void MetaCanvas::selectClipRegion(const QList<QRect>& logicalRects, int mode)
{
    budget_ -= logicalRects.size();
    clip_.combine(dc(), MetaClip::destRegion(logicalRects, logicalToDest()), mode);
}

void MetaCanvas::fillDestRegion(const QRegion& region, const QBrush& brush, Mix mix, QPainter::CompositionMode mode)
{
    if (inPath() || region.isEmpty())
        return;
    const QTransform toDest = logicalToDest();
    bool invertible = false;
    const QTransform toLogical = toDest.inverted(&invertible);
    if (!invertible || !prepare(toLogical.mapRect(QRectF(region.boundingRect())), region.rectCount(), mix))
        return;
    painter_.resetTransform();
    if (mode != QPainter::CompositionMode_SourceOver) {
        painter_.setCompositionMode(mode);
        if (keepsDestinationAlpha(mode))
            settleRect_ = region.boundingRect();
    }
    QBrush fill = brush;
    // The pattern lies on the destination's pixels, as it does under the logical mapping.
    fill.setTransform(QTransform());
    // The region's rectangles do not overlap, so a raster operation meets each pixel once.
    for (const QRect& r : region)
        painter_.fillRect(r, fill);
    settle();
}

void MetaCanvas::fillRegion(const QList<QRect>& rects, const MetaBrush& brush)
{
    fillDestRegion(MetaClip::destRegion(rects, logicalToDest()), this->brush(brush), Mix::Rop2, QPainter::CompositionMode_SourceOver);
}

void MetaCanvas::frameRegion(const QList<QRect>& rects, const MetaBrush& brush, QSizeF border)
{
    const QTransform toDest = logicalToDest();
    const QRegion region = MetaClip::destRegion(rects, toDest);
    const double wide = std::abs(border.width()) * std::hypot(toDest.m11(), toDest.m12());
    const double high = std::abs(border.height()) * std::hypot(toDest.m21(), toDest.m22());
    if (!(wide < MetaLimits::MaxCoordinatePx && high < MetaLimits::MaxCoordinatePx))
        return;
    const int dx = std::max(1, int(std::lround(wide)));
    const int dy = std::max(1, int(std::lround(high)));
    // What stays of the region when every pixel must have the region dx to its left and right
    // and dy above and below it is its inside; the rest is the frame.
    const QRegion inside = region & region.translated(dx, 0) & region.translated(-dx, 0) & region.translated(0, dy)
                           & region.translated(0, -dy);
    fillDestRegion(region - inside, this->brush(brush), Mix::Rop2, QPainter::CompositionMode_SourceOver);
}

void MetaCanvas::invertRegion(const QList<QRect>& rects)
{
    fillDestRegion(MetaClip::destRegion(rects, logicalToDest()), QBrush(Qt::black), Mix::Copy, QPainter::RasterOp_NotDestination);
}

void MetaCanvas::drawGradient(const QRectF& logicalBounds, qint64 points,
                              const std::function<bool(QPointF, QPointF, QRgb*)>& pixel)
{
    if (inPath() || !prepare(logicalBounds, points))
        return;
    const QTransform toDest = logicalToDest();
    bool invertible = false;
    const QTransform toLogical = toDest.inverted(&invertible);
    const QRect area = toDest.mapRect(logicalBounds).toAlignedRect() & clipRect_;
    if (!invertible || area.isEmpty())
        return;
    QImage fill(area.size(), QImage::Format_ARGB32_Premultiplied);
    fill.fill(Qt::transparent);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(fill.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QPointF corner(area.left() + x, area.top() + y);
            QRgb color = 0;
            if (pixel(toLogical.map(corner + QPointF(0.5, 0.5)), toLogical.map(corner), &color))
                line[x] = color | 0xFF000000;
        }
    }
    painter_.resetTransform();
    painter_.drawImage(area.topLeft(), fill);
}

namespace {

QRgb mix(const QColor& from, const QColor& to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return qRgb(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

void MetaCanvas::gradientRect(const GradientVertex& a, const GradientVertex& b, bool vertical)
{
    const QRectF box = QRectF(a.at, b.at).normalized();
    if (box.isEmpty())
        return;
    drawGradient(box, 2, [&](QPointF centre, QPointF corner, QRgb* color) {
        if (centre.x() < box.left() || centre.x() >= box.right() || centre.y() < box.top() || centre.y() >= box.bottom())
            return false;
        // Each column (row) takes the colour of its left (top) edge, so the first is a's own.
        const double t = vertical ? (corner.y() - a.at.y()) / (b.at.y() - a.at.y())
                                  : (corner.x() - a.at.x()) / (b.at.x() - a.at.x());
        *color = mix(a.color, b.color, t);
        return true;
    });
}

void MetaCanvas::gradientTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c)
{
    const QPointF p = a.at, q = b.at, r = c.at;
    const double area = (q.x() - p.x()) * (r.y() - p.y()) - (r.x() - p.x()) * (q.y() - p.y());
    if (area == 0 || !std::isfinite(area))
        return;
    const QRectF box = QPolygonF{p, q, r}.boundingRect();
    drawGradient(box, 3, [&](QPointF centre, QPointF, QRgb* color) {
        // Barycentric weights of the centre; all of them at least 0 inside the triangle.
        const double wa = ((q.x() - centre.x()) * (r.y() - centre.y()) - (r.x() - centre.x()) * (q.y() - centre.y())) / area;
        const double wb = ((r.x() - centre.x()) * (p.y() - centre.y()) - (p.x() - centre.x()) * (r.y() - centre.y())) / area;
        const double wc = 1 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0)
            return false;
        const auto channel = [&](int ca, int cb, int cc) {
            return std::clamp(int(std::lround(wa * ca + wb * cb + wc * cc)), 0, 255);
        };
        *color = qRgb(channel(a.color.red(), b.color.red(), c.color.red()),
                      channel(a.color.green(), b.color.green(), c.color.green()),
                      channel(a.color.blue(), b.color.blue(), c.color.blue()));
        return true;
    });
}
