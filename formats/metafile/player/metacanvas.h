#pragma once

#include "formats/metafile/player/metaclip.h"
#include "formats/metafile/player/metadc.h"

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>

class QPen;
class QBrush;

// What the WMF and EMF players draw with: the device context and its stack, and the drawing
// operations of the system's graphics interface carried out on a QPainter, in the metafile's
// logical units, the clipping kept by a MetaClip and each line of text laid out by a MetaText.
// Drawing is aliased (no antialiasing, text included) and clipped to the destination
// rectangle. Inside a path bracket the shapes add to the path instead of drawing.
//
// Each shape is checked before it is drawn: one that maps beyond MetaLimits::MaxCoordinatePx
// or to coordinates that are not finite is skipped, pens and fonts are bounded in size, and a
// work budget (pixels covered plus points, about 4096 times the destination's area) ends the
// drawing of a metafile that would keep the painter busy without end.
//
// Pens and brushes mix with what lies beneath by the device context's ROP2 mode, each of the
// sixteen through the painter's matching raster operation. A mode that combines with the
// destination (NOT, XOR, AND and the like) acts only on what the metafile has drawn: where
// nothing is drawn yet the destination stays transparent.
class MetaCanvas {
public:
    enum ArcKind { Open, Chord, Pie, OpenTo };
    // A vertex of a gradient fill, in logical units.
    struct GradientVertex {
        QPointF at;
        QColor color;
    };

    // painter's state is saved here and restored by the destructor. deviceToDest maps the
    // reference device's pixels onto the destination's.
    MetaCanvas(QPainter& painter, const QRect& clipRect, const QTransform& deviceToDest);
    ~MetaCanvas();
    MetaCanvas(const MetaCanvas&) = delete;
    MetaCanvas& operator=(const MetaCanvas&) = delete;

    MetaDc& dc() { return dcs_.current(); }
    void save() { dcs_.save(); }
    void restore(qint64 relative);
    // Logical units to reference-device pixels: the player sets it whenever the mapping or the
    // world transform changes.
    void setLogicalToDevice(const QTransform& transform);
    bool exhausted() const { return budget_ < 0; }

    // A COLORREF: 0x00BBGGRR, or with 0x01 in the top byte an index into the selected palette.
    QColor color(quint32 colorRef) const;

    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    // A start point, then three points (two controls and an end) per curve.
    void polyBezier(const QPolygonF& points);
    void polyBezierTo(const QPolygonF& points);
    void polygons(const QList<QPolygonF>& polygons);
    void polylines(const QList<QPolygonF>& polylines);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    // The part of the ellipse in box from the ray through start to the ray through end, in the
    // arc direction of the device context.
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void setPixel(QPointF p, const QColor& color);
    // rop: Gdi::RopPatCopy fills with the brush, Gdi::RopBlackness and Gdi::RopWhiteness with
    // black and white.
    void patBlt(const QRectF& box, quint32 rop);
    // ExtTextOut: text at reference as the text alignment places it, dx (logical units) the
    // advance of each character where given; options are Gdi::EtoOpaque, Gdi::EtoClipped and
    // Gdi::EtoGlyphIndex, text of glyph indices being skipped.
    void text(QPointF reference, const QString& text, int options, const QRectF& box, const QList<double>& dx);
    // The same for 8-bit text: bytes in the code page of the selected font's character set
    // (CharsetDecoder), dx the advance of each byte, a character of two bytes advancing by the
    // sum of both. A text of more than MetaLimits::MaxTextChars bytes is skipped.
    void narrowText(QPointF reference, QByteArrayView bytes, int options, const QRectF& box, const QList<double>& dx);
    // source in the image's pixels; rop decides which pixels are drawn (SRCAND leaves out
    // white, SRCPAINT black, every other the none).
    void image(const QRectF& box, const QImage& image, const QRectF& source, quint32 rop);
    // AlphaBlend: image in premultiplied ARGB, blended over the destination with its own alpha
    // times opacity (0 to 1).
    void blendImage(const QRectF& box, const QImage& image, const QRectF& source, double opacity);
    // GradientFill: the rectangle between a and b, its colour running from a's at a's side to
    // b's across it (left to right, or top to bottom when vertical); a triangle with the colours
    // of its corners mixed by where each pixel lies between them.
    void gradientRect(const GradientVertex& a, const GradientVertex& b, bool vertical);
    void gradientTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c);

    // Regions, as rectangles in logical units (MetaRegion): each pixel of the region counts once
    // however its rectangles overlap. FillRgn paints it with brush, PaintRgn with the selected
    // brush, FrameRgn a border border.width() wide and border.height() high inside its edges,
    // InvertRgn inverts it.
    void fillRegion(const QList<QRect>& rects, const MetaBrush& brush);
    void frameRegion(const QList<QRect>& rects, const MetaBrush& brush, QSizeF border);
    void invertRegion(const QList<QRect>& rects);

    void beginPath();
    void endPath() { pathOpen_ = false; }
    void closeFigure();
    void abortPath();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    // mode: Gdi::RgnAnd to Gdi::RgnCopy. A path reaching further
    // than the destination's own size beyond it is not taken.
    void selectClipPath(int mode);

    void intersectClip(const QRectF& box);
    void excludeClip(const QRectF& box);
    void offsetClip(QPointF offset);
    // rects in reference-device pixels (EMF); RGN_COPY of no rectangle ends the clipping.
    void selectClip(const QList<QRect>& deviceRects, int mode);
    // The same for a region in logical units (a WMF region object).
    void selectClipRegion(const QList<QRect>& logicalRects, int mode);

private:
    bool inPath() const { return pathOpen_; }
    // Whether the path takes elements more; past MetaLimits::MaxPoints it is dropped.
    bool pathHasRoom(qint64 elements);
    // A shape of figures of its own (a rectangle, a polygon ...) added to the open path.
    void addToPath(const QPainterPath& shape);
    QTransform logicalToDest() const { return logicalToDevice_ * deviceToDest_; }
    // How a drawing mixes with the destination: as a copy, or by the device context's ROP2.
    enum class Mix { Copy, Rop2 };
    // Checks the shape's bounds and charges the budget; then sets the painter up to draw it.
    // False when nothing is to be drawn (also for R2_NOP).
    bool prepare(const QRectF& logicalBounds, qint64 points, Mix mix = Mix::Copy);
    // After a drawing that prepare() set up: mends the pixels a raster operation left out of
    // the premultiplied range.
    void settle();
    void fillDestRegion(const QRegion& region, const QBrush& brush, Mix mix, QPainter::CompositionMode mode);
    // Starts a figure of the open path at from, unless an open figure already ends there.
    void startFigure(QPointF from);
    // A line or curve that goes on from the current position (shape's first point): inside an
    // open path it continues the path's figure from there, or starts one there, and true is
    // answered; outside one, false (the caller draws it).
    bool continuePath(const QPainterPath& shape);
    // Sets each destination pixel within the logical bounds for which pixel() answers true,
    // given the logical points of the pixel's centre and of its top-left corner, to the colour
    // it gives.
    void drawGradient(const QRectF& logicalBounds, qint64 points,
                      const std::function<bool(QPointF centre, QPointF corner, QRgb* color)>& pixel);
    double scale() const;
    QPen pen() const;
    QBrush brush() const { return brush(dcs_.current().brush); }
    QBrush brush(const MetaBrush& b) const;
    void drawShape(const QPainterPath& shape, bool fill, bool stroke);
    // After prepare(): the part source (image pixels) of image into rawBox (logical units).
    void drawImage(const QRectF& rawBox, const QImage& image, const QRectF& source);
    void drawPolygonal(const QPolygonF& points, bool closed);

    QPainter& painter_;
    QRect clipRect_;
    QTransform deviceToDest_;
    QTransform logicalToDevice_;
    MetaDcStack dcs_;
    MetaClip clip_;
    QPainterPath path_;
    bool pathOpen_ = false;
    bool pathOverflow_ = false;
    // Whether the path ends in a figure that a line from its last point continues: not after
    // CLOSEFIGURE, nor after a shape that makes figures of its own.
    bool figureOpen_ = false;
    qint64 budget_ = 0;
    QRect settleRect_; // destination pixels to mend after a raster operation; empty: none
};
