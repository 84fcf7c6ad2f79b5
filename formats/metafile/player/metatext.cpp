/*
 * Lays out a line of text in destination pixels at construction and later paints it around its
 * mapped reference point. The font is built at the destination's scale, so drawing drops the
 * painter's own transform and keeps just a translation and the escapement's rotation. Width, cost
 * and alignment all rest on the same advances.
 */
#include "formats/metafile/player/metatext.h"

#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/metalimits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The default font of a device context is about 16 pixels high.
constexpr double DefaultFontPx = 16;

QFont fontOf(const MetaFont& f, const QTransform& toDest, double* heightPx)
{
    // The length of the mapped vertical unit, which stays right when the transform rotates or
    // mirrors.
    const double yScale = std::hypot(toDest.m21(), toDest.m22());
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
        // Shrinks the font by the ratio of wanted to actual cell: for 20 wanted and a cell of 25,
        // the size becomes 20 * 20 / 25 = 16.
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(px * px / cell))));
    }
    *heightPx = px;
    return font;
}

} // namespace

// The order of the members matters: heightPx_ is declared before font_, so its default of 0 is set
// before fontOf() writes to it, and metrics_ needs the finished font_.
MetaText::MetaText(const MetaFont& font, const QString& text, const QList<double>& dx, const QTransform& toDest)
    : text_(text), toDest_(toDest), font_(fontOf(font, toDest, &heightPx_)), metrics_(font_),
      xScale_(std::hypot(toDest.m11(), toDest.m12()))
{
    // A list shorter than the text is ignored as a whole, and the font's own advances are used.
    if (dx.size() >= text.size()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            advances_.append(dx[i] * xScale_);
            widthPx_ += advances_.last();
        }
    } else {
        widthPx_ = metrics_.horizontalAdvance(text);
    }
}

qint64 MetaText::costPx() const
{
    // Bounded before the cast, since a double beyond the range of qint64 has no defined
    // conversion; a negative width costs as much as a positive one.
    return qint64(std::min(std::abs(widthPx_) * heightPx_, 1e15));
}

void MetaText::draw(QPainter& painter, const MetaDc& dc, QPointF reference, int options, const QRectF& box) const
{
    painter.save();
    // Must come before the transform is reset, because box is in logical units.
    if (options & Gdi::EtoClipped)
        painter.setClipRect(box.normalized(), Qt::IntersectClip);
    painter.resetTransform();
    painter.translate(toDest_.map(reference));
    // Qt turns clockwise for positive angles, hence the sign: an escapement of 900 becomes -90
    // degrees.
    painter.rotate(-dc.font.escapement / 10.0);
    double x = 0;
    // TaCenter contains the bit of TaRight, so it is compared whole and tested first; the same
    // holds for TaBaseline and TaBottom below.
    if ((dc.textAlign & Gdi::TaCenter) == Gdi::TaCenter)
        x = -widthPx_ / 2;
    else if (dc.textAlign & Gdi::TaRight)
        x = -widthPx_;
    // Top alignment is the default: the baseline lies one ascent below the reference point.
    double baseline = metrics_.ascent();
    if ((dc.textAlign & Gdi::TaBaseline) == Gdi::TaBaseline)
        baseline = 0;
    else if (dc.textAlign & Gdi::TaBottom)
        baseline = -metrics_.descent();
    if (dc.bkOpaque)
        painter.fillRect(QRectF(x, baseline - metrics_.ascent(), widthPx_, metrics_.height()), dc.bkColor);
    painter.setFont(font_);
    painter.setPen(dc.textColor);
    painter.setBackgroundMode(Qt::TransparentMode);
    if (advances_.isEmpty()) {
        painter.drawText(QPointF(x, baseline), text_);
    } else {
        double at = x;
        for (qsizetype i = 0; i < text_.size(); ++i) {
            painter.drawText(QPointF(at, baseline), QString(text_[i]));
            at += advances_[i];
        }
    }
    painter.restore();
}
