#include "formats/metafile/player/metacanvas.h"

#include "formats/metafile/metalimits.h"
#include "imaging/rasterdraw.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 RopPatCopy = 0x00F00021;
constexpr quint32 RopBlackness = 0x00000042;
constexpr quint32 RopWhiteness = 0x00FF0062;
constexpr quint32 RopSrcAnd = 0x008800C6;
constexpr quint32 RopSrcPaint = 0x00EE0086;

constexpr int RgnAnd = 1;
constexpr int RgnOr = 2;
constexpr int RgnXor = 3;
constexpr int RgnDiff = 4;
constexpr int RgnCopy = 5;

// The work budget in destination pixels per pixel of the destination's area.
constexpr qint64 BudgetPerPixel = 4096;
constexpr qint64 MinimumBudgetArea = 320 * 240;

// The default font of a device context is about 16 pixels high.
constexpr double DefaultFontPx = 16;

// Dash patterns of the pen styles in pixels, as one-pixel pens draw them.
const QList<qreal>& dashesOf(int style)
{
    static const QList<qreal> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
    static const QList<qreal> none;
    switch (style) {
    case MetaPen::Dash: return dash;
    case MetaPen::Dot: return dot;
    case MetaPen::DashDot: return dashDot;
    case MetaPen::DashDotDot: return dashDotDot;
    case MetaPen::Alternate: return alternate;
    default: return none;
    }
}

Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

bool finite(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

bool withinLimits(const QRectF& r)
{
    const double m = MetaLimits::MaxCoordinatePx;
    return finite(r) && r.left() > -m && r.top() > -m && r.right() < m && r.bottom() < m;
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
    : painter_(painter), clipRect_(clipRect), deviceToDest_(deviceToDest)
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
    clipDirty_ = true;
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
    if (p.style == MetaPen::Null)
        return Qt::NoPen;
    const double s = scale();
    const double widthPx = p.width * s;
    if (!(widthPx >= 1.5)) {
        // One device pixel, with the style's dashes in pixels.
        QPen pen(p.color, 0);
        const QList<qreal>& dashes = p.style == MetaPen::User ? p.dashes : dashesOf(p.style);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        return pen;
    }
    QPen pen(p.color, std::min(widthPx, MetaLimits::MaxPenWidthPx) / s);
    pen.setCapStyle(p.cap);
    pen.setJoinStyle(p.join);
    if (p.style == MetaPen::User && !p.dashes.isEmpty())
        pen.setDashPattern(p.dashes);
    return pen;
}

QBrush MetaCanvas::brush() const
{
    const MetaBrush& b = dcs_.current().brush;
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

QFont MetaCanvas::font(double* heightPx) const
{
    const MetaFont& f = dcs_.current().font;
    const QTransform t = logicalToDest();
    const double yScale = std::hypot(t.m21(), t.m22());
    double px = f.height == 0 ? DefaultFontPx : std::abs(double(f.height)) * yScale;
    px = std::clamp(px, 1.0, MetaLimits::MaxFontHeightPx);
    QFont font(f.face.isEmpty() ? QStringLiteral("Sans Serif") : f.face);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setWeight(f.weight > 0 ? QFont::Weight(std::clamp(f.weight, 1, 1000)) : QFont::Normal);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    if (f.height > 0) {
        // A positive height is the cell's (ascent and descent), not the characters'.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(px * px / cell))));
    }
    *heightPx = px;
    return font;
}

bool MetaCanvas::prepare(const QRectF& logicalBounds, qint64 points)
{
    if (exhausted())
        return false;
    const QRectF bounds = logicalToDest().mapRect(logicalBounds);
    if (!withinLimits(bounds))
        return false;
    const QRectF covered = bounds.intersected(clipRect_);
    budget_ -= qint64(covered.width() * covered.height()) + points + 1;
    if (exhausted())
        return false;
    applyClip();
    painter_.setTransform(logicalToDest());
    const MetaDc& dc = dcs_.current();
    painter_.setBackgroundMode(dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(dc.bkColor);
    return true;
}

void MetaCanvas::applyClip()
{
    if (!clipDirty_)
        return;
    painter_.resetTransform();
    const MetaDc& dc = dcs_.current();
    if (dc.clipped)
        painter_.setClipRegion(dc.clip & clipRect_);
    else
        painter_.setClipRect(clipRect_);
    clipDirty_ = false;
}

void MetaCanvas::drawShape(const QPainterPath& shape, bool fill, bool stroke)
{
    if (inPath()) {
        addToPath(shape, false);
        return;
    }
    if (!prepare(shape.controlPointRect(), shape.elementCount()))
        return;
    painter_.setPen(stroke ? pen() : QPen(Qt::NoPen));
    painter_.setBrush(fill ? brush() : QBrush(Qt::NoBrush));
    painter_.drawPath(shape);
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
        addToPath(shape, false);
        return;
    }
    if (!prepare(points.boundingRect(), points.size()))
        return;
    painter_.setPen(pen());
    if (closed) {
        painter_.setBrush(brush());
        painter_.drawPolygon(points, dcs_.current().fillRule);
    } else {
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPolyline(points);
    }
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

void MetaCanvas::addToPath(const QPainterPath& shape, bool connect)
{
    if (!pathHasRoom(shape.elementCount()))
        return;
    if (connect)
        path_.connectPath(shape);
    else
        path_.addPath(shape);
}

void MetaCanvas::moveTo(QPointF p)
{
    dc().position = p;
    if (inPath() && pathHasRoom(1))
        path_.moveTo(p);
}

void MetaCanvas::lineTo(QPointF p)
{
    const QPointF from = dc().position;
    dc().position = p;
    if (inPath()) {
        if (!pathHasRoom(2))
            return;
        if (path_.elementCount() == 0)
            path_.moveTo(from);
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
        if (!pathHasRoom(line.size()))
            return;
        if (path_.elementCount() == 0)
            path_.moveTo(line.first());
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
    if (inPath()) {
        if (path_.elementCount() == 0 && pathHasRoom(1))
            path_.moveTo(shape.elementAt(0));
        addToPath(shape, true);
        return;
    }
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
        if (inPath()) {
            if (path_.elementCount() == 0 && pathHasRoom(1))
                path_.moveTo(shape.elementAt(0));
            addToPath(shape, true);
            return;
        }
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
    if (rop == RopPatCopy)
        fill = brush();
    else if (rop == RopBlackness)
        fill = QBrush(Qt::black);
    else if (rop == RopWhiteness)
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
    if (inPath() || text.isEmpty() || text.size() > MetaLimits::MaxTextChars || (options & TextGlyphIndices))
        return;
    MetaDc& dc = this->dc();
    const bool updateCp = dc.textAlign & MetaDc::UpdateCp;
    if (updateCp)
        reference = dc.position;
    const bool haveBox = options & (TextOpaque | TextClipped);
    if (!prepare(haveBox ? box.normalized() : QRectF(reference, QSizeF(0, 0)), text.size()))
        return;
    const QTransform toDest = logicalToDest();
    if (options & TextOpaque)
        painter_.fillRect(box.normalized(), dc.bkColor);

    double heightPx = 0;
    const QFont font = this->font(&heightPx);
    const QFontMetricsF metrics(font);
    const double xScale = std::hypot(toDest.m11(), toDest.m12());
    QList<double> advances;
    double width = 0;
    if (dx.size() >= text.size()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            advances.append(dx[i] * xScale);
            width += advances.last();
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }
    // A text whose box alone would cover the budget is out of any picture.
    budget_ -= qint64(std::min(std::abs(width) * heightPx, 1e15));
    if (exhausted())
        return;

    painter_.save();
    if (options & TextClipped)
        painter_.setClipRect(box.normalized(), Qt::IntersectClip);
    painter_.resetTransform();
    painter_.translate(toDest.map(reference));
    painter_.rotate(-dc.font.escapement / 10.0);
    double x = 0;
    if ((dc.textAlign & MetaDc::AlignCenter) == MetaDc::AlignCenter)
        x = -width / 2;
    else if (dc.textAlign & MetaDc::AlignRight)
        x = -width;
    double baseline = metrics.ascent();
    if ((dc.textAlign & MetaDc::AlignBaseline) == MetaDc::AlignBaseline)
        baseline = 0;
    else if (dc.textAlign & MetaDc::AlignBottom)
        baseline = -metrics.descent();
    if (dc.bkOpaque)
        painter_.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.height()), dc.bkColor);
    painter_.setFont(font);
    painter_.setPen(dc.textColor);
    painter_.setBackgroundMode(Qt::TransparentMode);
    if (advances.isEmpty()) {
        painter_.drawText(QPointF(x, baseline), text);
    } else {
        double at = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            painter_.drawText(QPointF(at, baseline), QString(text[i]));
            at += advances[i];
        }
    }
    painter_.restore();
    if (updateCp && xScale > 0)
        dc.position = reference + QPointF(width / xScale, 0);
}

void MetaCanvas::image(const QRectF& rawBox, const QImage& source, const QRectF& rawSource, quint32 rop)
{
    if (inPath() || source.isNull() || rawBox.width() == 0 || rawBox.height() == 0)
        return;
    const QRectF box = rawBox.normalized();
    if (!prepare(box, 4))
        return;
    QImage drawn = source.mirrored(rawBox.width() < 0, rawBox.height() < 0);
    QRectF from = rawSource;
    if (rawBox.width() < 0)
        from.moveLeft(source.width() - from.right());
    if (rawBox.height() < 0)
        from.moveTop(source.height() - from.bottom());
    if (rop == RopSrcAnd)
        drawn = RasterDraw::withColorKey(drawn, qRgb(255, 255, 255));
    else if (rop == RopSrcPaint)
        drawn = RasterDraw::withColorKey(drawn, qRgb(0, 0, 0));
    painter_.drawImage(box, drawn, from);
}

void MetaCanvas::beginPath()
{
    path_ = QPainterPath();
    path_.setFillRule(dc().fillRule);
    pathOpen_ = true;
    pathOverflow_ = false;
}

void MetaCanvas::closeFigure()
{
    if (inPath())
        path_.closeSubpath();
}

void MetaCanvas::abortPath()
{
    path_ = QPainterPath();
    pathOpen_ = false;
    pathOverflow_ = false;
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
    const QPolygonF outline = logicalToDest().map(shape).toFillPolygon();
    // A region costs a band per row it spans: a path reaching far beyond the destination is
    // refused rather than turned into millions of bands.
    const QRect reach = clipRect_.adjusted(-clipRect_.width(), -clipRect_.height(), clipRect_.width(), clipRect_.height());
    if (!withinLimits(outline.boundingRect()) || !QRectF(reach).contains(outline.boundingRect()))
        return;
    combineClip(QRegion(outline.toPolygon(), dc().fillRule), mode);
}

void MetaCanvas::combineClip(const QRegion& region, int mode)
{
    MetaDc& dc = this->dc();
    const QRegion current = dc.clipped ? dc.clip : QRegion(clipRect_);
    switch (mode) {
    case RgnAnd: dc.clip = current & region; break;
    case RgnOr: dc.clip = current | region; break;
    case RgnXor: dc.clip = current ^ region; break;
    case RgnDiff: dc.clip = current - region; break;
    case RgnCopy: dc.clip = region; break;
    default: return;
    }
    dc.clipped = true;
    clipDirty_ = true;
}

void MetaCanvas::intersectClip(const QRectF& box)
{
    const QRectF d = logicalToDest().mapRect(box.normalized());
    if (withinLimits(d))
        combineClip(QRegion(d.toRect()), RgnAnd);
}

void MetaCanvas::excludeClip(const QRectF& box)
{
    const QRectF d = logicalToDest().mapRect(box.normalized());
    if (withinLimits(d))
        combineClip(QRegion(d.toRect()), RgnDiff);
}

void MetaCanvas::offsetClip(QPointF offset)
{
    MetaDc& dc = this->dc();
    if (!dc.clipped)
        return;
    const QTransform t = logicalToDest();
    const QPointF d = t.map(offset) - t.map(QPointF(0, 0));
    if (!withinLimits(QRectF(d, QSizeF(0, 0))))
        return;
    dc.clip.translate(d.toPoint());
    clipDirty_ = true;
}

void MetaCanvas::selectClip(const QRegion& region, int mode)
{
    if (mode == RgnCopy && region.isEmpty()) {
        dc().clipped = false;
        dc().clip = QRegion();
        clipDirty_ = true;
        return;
    }
    QRegion mapped;
    for (const QRect& r : region) {
        const QRectF d = deviceToDest_.mapRect(QRectF(r));
        if (withinLimits(d))
            mapped += d.toRect();
    }
    combineClip(mapped, mode);
}
