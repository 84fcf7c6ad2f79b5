#pragma once

#include "formats/metafile/player/metadc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

// One line of text of a text record, laid out: the device context's font at the destination's
// scale (aliased, its height bounded by MetaLimits::MaxFontHeightPx), the characters' advances
// where the record gives one for each, and its drawing as the text alignment places it.
class MetaText {
public:
    // text in font; dx: the advance of each character in logical units, taken when there is
    // one for each character; toDest maps logical units to destination pixels.
    MetaText(const MetaFont& font, const QString& text, const QList<double>& dx, const QTransform& toDest);

    // The pixels of the text's box, for the work budget (at most 1e15).
    qint64 costPx() const;
    // The text's width in destination pixels along its line, and the destination pixels of one
    // logical unit along x.
    double widthPx() const { return widthPx_; }
    double xScale() const { return xScale_; }

    // Draws the text at reference (logical units) as dc's text alignment, background mode and
    // colours and its font's escapement say; with Gdi::EtoClipped in options only inside box
    // (logical units, the painter's current transform). Leaves painter's state as it found it.
    void draw(QPainter& painter, const MetaDc& dc, QPointF reference, int options, const QRectF& box) const;

private:
    QString text_;
    QTransform toDest_;
    double heightPx_ = 0;
    QFont font_;
    QFontMetricsF metrics_;
    double xScale_ = 0;
    QList<double> advances_; // destination pixels; empty: the font's own
    double widthPx_ = 0;
};
