#include "base/exceptions.h"
#include "base/memorystream.h"
#include "kinds/metafile.h"
#include "raster/imagelimits.h"
#include "tests/expectfailure.h"
#include "tests/metafilefixtures.h"
#include "tests/qtbytes.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <limits>

using namespace MetafileFixtures;

namespace {

// The test pictures: 192 x 144 pixels (a frame of 50.8 x 38.1 mm, a WMF box of 384 x 288 units
// at 192 units per inch). Their logical space has the window at (1000, 2000), 384 x 288 units,
// so that pixel (x, y) of the picture is the logical point (1000 + 2x, 2000 + 2y).
constexpr int PictureWidthPx = 192;
constexpr int PictureHeightPx = 144;
constexpr int FrameRight = 5080;
constexpr int FrameBottom = 3810;
constexpr int BoxRight = 384;
constexpr int BoxBottom = 288;
constexpr int UnitsPerInch = 192;

int lx(int x) { return 1000 + 2 * x; }
int ly(int y) { return 2000 + 2 * y; }

// COLORREF values 0x00BBGGRR.
constexpr quint32 RedRef = 0x000000FF;
constexpr quint32 GreenRef = 0x0000FF00;
constexpr quint32 BlueRef = 0x00FF0000;
constexpr quint32 YellowRef = 0x0000FFFF;
constexpr quint32 NavyRef = 0x00800000;

enum class Shape { FilledRect, HatchedPolygon, Ellipse, Text, StretchedDib, StretchedDib16 };
enum class Kind { Emf, Wmf };

// The DIB of the stretched-copy pictures: 2 x 2 pixels, red and green above blue and white.
QByteArray quadDib()
{
    return dib24(2, 2, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
}

// The same picture in 16-bit 5-5-5 pixels, whose full channels (31) must show as 255.
QByteArray quadDib16()
{
    return dib16(2, 2, {0x7C00, 0x03E0, 0x001F, 0x7FFF});
}

QByteArray dibOf(Shape shape)
{
    return shape == Shape::StretchedDib16 ? quadDib16() : quadDib();
}

// EMF: anisotropic mapping of the window onto a viewport of the picture's size in pixels.
EmfBuilder emfStart()
{
    EmfBuilder b;
    b.add(17, {8})                                   // SETMAPMODE anisotropic
        .add(10, {1000, 2000})                        // SETWINDOWORGEX
        .add(9, {BoxRight, BoxBottom})                // SETWINDOWEXTEX
        .add(12, {0, 0})                              // SETVIEWPORTORGEX
        .add(11, {PictureWidthPx, PictureHeightPx})   // SETVIEWPORTEXTEX
        .add(18, {1});                                // SETBKMODE transparent
    return b;
}

QByteArray emfShape(Shape shape, EmfBuilder b = emfStart())
{
    const qint64 nullPen = 0x80000008;
    switch (shape) {
    case Shape::FilledRect:
        b.add(39, {1, 0, RedRef, 0}).add(37, {1}).add(37, {nullPen});
        b.add(43, {lx(40), ly(30), lx(120), ly(90)});
        break;
    case Shape::HatchedPolygon: {
        b.add(38, {2, 0, 0, 0, BlueRef}).add(37, {2});
        b.add(39, {1, 2, GreenRef, 4}).add(37, {1});   // HS_CROSS
        QByteArray polygon;
        for (int v : {0, 0, 0, 0, 3})
            append32(polygon, quint32(v));
        for (int v : {lx(30), ly(20), lx(160), ly(20), lx(95), ly(120)})
            append16(polygon, quint16(v));
        b.addRaw(86, polygon);                          // POLYGON16
        break;
    }
    case Shape::Ellipse:
        b.add(39, {1, 0, YellowRef, 0}).add(37, {1}).add(37, {nullPen});
        b.add(42, {lx(40), ly(30), lx(150), ly(110)});
        break;
    case Shape::Text: {
        QByteArray font;
        append32(font, 3);
        b.addRaw(82, font + logFontW(-40, 700, QStringLiteral("DejaVu Sans"))).add(37, {3});
        b.add(24, {NavyRef}).add(22, {0});
        const QString text = QStringLiteral("Hi");
        QByteArray record;
        for (int v : {0, 0, 0, 0, 1, 0, 0})             // bounds, graphics mode, scales
            append32(record, quint32(v));
        for (int v : {lx(50), ly(50), int(text.size()), 76, 0, 0, 0, 0, 0, 0})
            append32(record, quint32(v));               // reference, chars, offString, options, rect, offDx
        for (QChar c : text)
            append16(record, c.unicode());
        b.addRaw(84, record);                           // EXTTEXTOUTW
        break;
    }
    case Shape::StretchedDib:
    case Shape::StretchedDib16: {
        const QByteArray dib = dibOf(shape);
        QByteArray record;
        for (int v : {0, 0, 0, 0})
            append32(record, quint32(v));
        const int bmiOffset = 80;
        const int bitsOffset = bmiOffset + 40;
        for (int v : {lx(40), ly(30), 0, 0, 2, 2, bmiOffset, 40, bitsOffset, int(dib.size()) - 40, 0, 0x00CC0020,
                      2 * 80, 2 * 60})
            append32(record, quint32(v));
        b.addRaw(81, record + dib);                     // STRETCHDIBITS
        break;
    }
    }
    return b.file(FrameRight, FrameBottom);
}

// WMF: the box is at 0,0; the window records move the logical space.
WmfBuilder wmfStart()
{
    WmfBuilder b;
    b.add(0x020B, {2000, 1000})                        // SETWINDOWORG y, x
        .add(0x020C, {BoxBottom, BoxRight})             // SETWINDOWEXT y, x
        .add(0x0102, {1});                              // SETBKMODE transparent
    return b;
}

QByteArray wmfShape(Shape shape, WmfBuilder b = wmfStart())
{
    auto lo = [](quint32 c) { return int(c & 0xFFFF); };
    auto hi = [](quint32 c) { return int(c >> 16); };
    switch (shape) {
    case Shape::FilledRect:
        b.add(0x02FC, {0, lo(RedRef), hi(RedRef), 0}).add(0x012D, {0});       // brush in slot 0
        b.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});                        // null pen in slot 1
        b.add(0x041B, {ly(90), lx(120), ly(30), lx(40)});
        break;
    case Shape::HatchedPolygon:
        b.add(0x02FA, {0, 0, 0, lo(BlueRef), hi(BlueRef)}).add(0x012D, {0});
        b.add(0x02FC, {2, lo(GreenRef), hi(GreenRef), 4}).add(0x012D, {1});
        b.add(0x0324, {3, lx(30), ly(20), lx(160), ly(20), lx(95), ly(120)});
        break;
    case Shape::Ellipse:
        b.add(0x02FC, {0, lo(YellowRef), hi(YellowRef), 0}).add(0x012D, {0});
        b.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});
        b.add(0x0418, {ly(110), lx(150), ly(30), lx(40)});
        break;
    case Shape::Text: {
        b.addRaw(0x02FB, logFontA(-40, 700, 0, "DejaVu Sans")).add(0x012D, {0});
        b.add(0x0209, {lo(NavyRef), hi(NavyRef)}).add(0x012E, {0});
        b.add(0x0521, {2, 'H' | 'i' << 8, ly(50), lx(50)});                  // TEXTOUT
        break;
    }
    case Shape::StretchedDib:
    case Shape::StretchedDib16: {
        QByteArray params;
        for (int v : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 2 * 60, 2 * 80, ly(30), lx(40)})
            append16(params, quint16(v));
        b.addRaw(0x0F43, params + dibOf(shape));                                // STRETCHDIB
        break;
    }
    }
    return b.file(BoxRight, BoxBottom, UnitsPerInch);
}

// Pixels expected in the picture (its own coordinates) and the box that must hold every pixel
// drawn; with a hatch, an area where both the hatch and gaps must show.
struct Expected {
    QList<QPoint> points;
    QList<QRgb> colors; // 0: transparent
    QRect drawnWithin;
    QRect hatchArea;
    QRgb hatchColor = 0;
};

Expected expectedOf(Shape shape)
{
    Expected e;
    switch (shape) {
    case Shape::FilledRect:
        e.points = {{80, 60}, {42, 32}, {118, 88}, {37, 60}, {123, 60}, {80, 27}, {80, 93}};
        e.colors = {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), 0, 0, 0, 0};
        e.drawnWithin = QRect(QPoint(39, 29), QPoint(121, 91));
        break;
    case Shape::HatchedPolygon:
        e.points = {{95, 20}, {40, 20}, {150, 20}, {95, 10}, {20, 60}, {170, 60}, {95, 125}};
        e.colors = {qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255), 0, 0, 0, 0};
        e.drawnWithin = QRect(QPoint(29, 19), QPoint(161, 121));
        e.hatchArea = QRect(85, 30, 20, 20);
        e.hatchColor = qRgb(0, 255, 0);
        break;
    case Shape::Ellipse:
        e.points = {{95, 70}, {50, 70}, {140, 70}, {95, 35}, {43, 33}, {147, 107}, {35, 70}, {155, 70}};
        e.colors = {qRgb(255, 255, 0), qRgb(255, 255, 0), qRgb(255, 255, 0), qRgb(255, 255, 0), 0, 0, 0, 0};
        e.drawnWithin = QRect(QPoint(39, 29), QPoint(151, 111));
        break;
    case Shape::Text:
        // "Hi" 20 pixels high, bold, its top-left corner at (50, 50).
        e.points = {{45, 60}, {60, 45}};
        e.colors = {0, 0};
        e.drawnWithin = QRect(QPoint(50, 50), QPoint(85, 72));
        break;
    case Shape::StretchedDib:
    case Shape::StretchedDib16:
        e.points = {{60, 45}, {100, 45}, {60, 75}, {100, 75}, {37, 60}, {123, 60}, {80, 27}, {80, 93}};
        e.colors = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), 0, 0, 0, 0};
        e.drawnWithin = QRect(QPoint(40, 30), QPoint(120, 90));
        break;
    }
    return e;
}

// Where the tests draw: the picture into a rectangle one pixel larger each way (the frame's
// right and bottom move in by one), at this offset on a transparent canvas.
constexpr int OffsetPx = 10;

QImage played(TMetafile& metafile)
{
    QImage canvas(PictureWidthPx + 2 * OffsetPx, PictureHeightPx + 2 * OffsetPx, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    metafile.draw(painter, QRect(OffsetPx, OffsetPx, PictureWidthPx + 1, PictureHeightPx + 1));
    return canvas;
}

QImage played(const QByteArray& file)
{
    TMetafile metafile;
    TMemoryStream stream(bytesOf(file));
    metafile.loadFromStream(stream);
    return played(metafile);
}

QRgb pictureAt(const QImage& canvas, QPoint p)
{
    const QRgb c = canvas.pixel(p + QPoint(OffsetPx, OffsetPx));
    return qAlpha(c) == 0 ? 0 : c;
}

// Every pixel of the canvas that is not transparent, in picture coordinates.
QRect drawnBounds(const QImage& canvas)
{
    QRect bounds;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) != 0)
                bounds |= QRect(x - OffsetPx, y - OffsetPx, 1, 1);
        }
    }
    return bounds;
}

QString colorText(QRgb c)
{
    return c == 0 ? QStringLiteral("transparent") : QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}


// Where the record tests draw: like played(), on the premultiplied canvas of the view and the
// converter, so that a raster operation leaving a colour in a transparent pixel shows.
QImage playedPremultiplied(const QByteArray& file)
{
    TMetafile metafile;
    TMemoryStream stream(bytesOf(file));
    metafile.loadFromStream(stream);
    QImage canvas(PictureWidthPx + 2 * OffsetPx, PictureHeightPx + 2 * OffsetPx, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    metafile.draw(painter, QRect(OffsetPx, OffsetPx, PictureWidthPx + 1, PictureHeightPx + 1));
    return canvas;
}

void append32s(QByteArray& out, std::initializer_list<qint64> values)
{
    for (qint64 v : values)
        append32(out, quint32(v));
}

QString argbText(QRgb c)
{
    return c == 0 ? QStringLiteral("transparent") : QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0'));
}

// Pixels of the picture that a record draws, each within tolerance on every channel, alpha
// included; where given, a colour that must appear somewhere and the box every drawn pixel
// lies in.
struct Pixels {
    Pixels() = default;
    Pixels(QList<QPoint> points, QList<QRgb> colors, int tolerance = 0, QRgb somewhere = 0, QRect drawnWithin = {})
        : points(std::move(points)), colors(std::move(colors)), tolerance(tolerance), somewhere(somewhere),
          drawnWithin(drawnWithin)
    {
    }

    QList<QPoint> points;
    QList<QRgb> colors; // ARGB, 0: transparent
    int tolerance = 0;
    QRgb somewhere = 0;
    QRect drawnWithin;
};

constexpr quint32 StockNullPen = 0x80000008;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Cyan = 0xFF00FFFF;
constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

// A red rectangle without a pen over 40,30 - 120,90 (brush in slot 1), for the records that mix
// with what lies beneath.
EmfBuilder emfRedBelow()
{
    EmfBuilder b = emfStart();
    b.add(39, {1, 0, RedRef, 0}).add(37, {1}).add(37, {StockNullPen}).add(43, {lx(40), ly(30), lx(120), ly(90)});
    return b;
}

WmfBuilder wmfRedBelow()
{
    WmfBuilder b = wmfStart();
    b.add(0x02FC, {0, int(RedRef & 0xFFFF), int(RedRef >> 16), 0}).add(0x012D, {0});  // brush in slot 0
    b.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});                                   // null pen in slot 1
    b.add(0x041B, {ly(90), lx(120), ly(30), lx(40)});
    return b;
}

// The payload of EMR_STRETCHBLT: a DIB of width x height drawn whole over dest (logical units, its
// width and height kept as given, negative ones included), rop the raster operation.
QByteArray emfBlitPayload(const QRect& dest, quint32 rop, const QByteArray& dib, int width, int height)
{
    QByteArray r;
    append32s(r, {0, 0, 0, 0, dest.x(), dest.y(), dest.width(), dest.height(), rop});
    append32s(r, {0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 108, 40, 148, dib.size() - 40, width, height});
    return r + dib;
}

// The payload of EMR_ALPHABLEND and EMR_TRANSPARENTBLT (the layout of EMR_STRETCHBLT): a DIB of
// width x height drawn whole over 40,30 - 120,90, parameter in the raster operation's place.
QByteArray emfBlendPayload(quint32 parameter, const QByteArray& dib, int width, int height)
{
    return emfBlitPayload(QRect(lx(40), ly(30), 160, 120), parameter, dib, width, height);
}

// The payload of EMR_GRADIENTFILL: vertices as x, y and a colour, pieces as vertex indices.
QByteArray emfGradient(quint32 mode, const QList<std::pair<QPoint, QRgb>>& vertices, const QList<int>& indices,
                       int pieces)
{
    QByteArray r;
    append32s(r, {0, 0, -1, -1, vertices.size(), pieces, mode});
    for (const auto& [at, color] : vertices) {
        append32(r, quint32(at.x()));
        append32(r, quint32(at.y()));
        for (int c : {qRed(color), qGreen(color), qBlue(color), 0})
            append16(r, quint16(c << 8));
    }
    for (int i : indices)
        append32(r, quint32(i));
    return r;
}

// EMR_SMALLTEXTOUT of "Hi" at 50,50 in the navy bold font of the text pictures: of 8-bit
// characters without a rectangle, or of 16-bit characters with one; with opaqueBox, ETO_OPAQUE
// and the rectangle 100,20 - 140,40 on a green background.
QByteArray emfSmallText(bool smallChars, bool opaqueBox = false)
{
    EmfBuilder b = emfStart();
    QByteArray font;
    append32(font, 3);
    b.addRaw(82, font + logFontW(-40, 700, QStringLiteral("DejaVu Sans"))).add(37, {3});
    b.add(24, {NavyRef}).add(22, {0}).add(25, {GreenRef});
    QByteArray r;
    quint32 options = smallChars ? 0x300 : 0; // ETO_NO_RECT | ETO_SMALL_CHARS, or a rectangle
    if (opaqueBox)
        options = smallChars ? 0x202 : 0x2;
    append32s(r, {lx(50), ly(50), 2, options, 1, 0x3F800000, 0x3F800000});
    if (opaqueBox)
        append32s(r, {lx(100), ly(20), lx(140), ly(40)});
    else if (!smallChars)
        append32s(r, {0, 0, 0, 0});
    if (smallChars) {
        r.append("Hi");
    } else {
        for (QChar c : QStringLiteral("Hi"))
            append16(r, c.unicode());
    }
    b.addRaw(108, r);
    return b.file(FrameRight, FrameBottom);
}

QByteArray emfRegionRecord(EmfBuilder b, quint32 type, const QList<qint64>& beforeData, const QByteArray& data)
{
    QByteArray r;
    append32s(r, {0, 0, -1, -1, data.size()});
    for (qint64 v : beforeData)
        append32(r, quint32(v));
    b.addRaw(type, r + data);
    return b.file(FrameRight, FrameBottom);
}

// Text in a font of a character set, 40 units (20 pixels) high, navy, from its top-left corner
// at TextLeftPx, TextTopPx of the picture; advances in logical units where given.
constexpr int TextLeftPx = 20;
constexpr int TextTopPx = 50;
const QString TextFace = QStringLiteral("DejaVu Sans");

EmfBuilder emfTextStart(int charset)
{
    EmfBuilder b = emfStart();
    QByteArray font;
    append32(font, 3);
    b.addRaw(82, font + logFontW(-40, 400, TextFace, charset)).add(37, {3});
    b.add(24, {NavyRef}).add(22, {0});
    return b;
}

// EMR_EXTTEXTOUTW (type 84) or EMR_EXTTEXTOUTA (83) of count characters stored as the record
// holds them (UTF-16, or bytes), then an advance for each where given.
QByteArray emfExtTextOut(int charset, quint32 type, const QByteArray& stored, int count, const QList<int>& dx = {})
{
    EmfBuilder b = emfTextStart(charset);
    QByteArray chars = stored;
    while (chars.size() % 4)
        chars.append('\0');
    QByteArray r;
    append32s(r, {0, 0, 0, 0, 1, 0, 0});                                 // bounds, graphics mode, scales
    append32s(r, {lx(TextLeftPx), ly(TextTopPx), count, 76, 0, 0, 0, 0, 0, // reference, chars, offString, options, rect
                  dx.isEmpty() ? 0 : 76 + chars.size()});                 // offDx
    r += chars;
    for (int d : dx)
        append32(r, quint32(d));
    b.addRaw(type, r);
    return b.file(FrameRight, FrameBottom);
}

QByteArray emfUnicodeText(int charset, const QString& text, const QList<int>& dx = {})
{
    QByteArray stored;
    for (QChar c : text)
        append16(stored, c.unicode());
    return emfExtTextOut(charset, 84, stored, int(text.size()), dx);
}

// EMR_SMALLTEXTOUT of 8-bit characters (ETO_SMALL_CHARS), without a rectangle.
QByteArray emfSmallText8(int charset, const QByteArray& bytes)
{
    EmfBuilder b = emfTextStart(charset);
    QByteArray r;
    append32s(r, {lx(TextLeftPx), ly(TextTopPx), bytes.size(), 0x300, 1, 0x3F800000, 0x3F800000});
    b.addRaw(108, r + bytes);
    return b.file(FrameRight, FrameBottom);
}

// WMF: META_TEXTOUT of bytes, or META_EXTTEXTOUT with an advance for each byte where given.
QByteArray wmfText(int charset, const QByteArray& bytes, bool ext, const QList<int>& dx = {})
{
    WmfBuilder b = wmfStart();
    b.addRaw(0x02FB, logFontA(-40, 400, charset, TextFace.toLatin1())).add(0x012D, {0});
    b.add(0x0209, {int(NavyRef & 0xFFFF), int(NavyRef >> 16)}).add(0x012E, {0});
    QByteArray chars = bytes;
    if (chars.size() % 2)
        chars.append('\0');
    QByteArray params;
    if (ext) {
        for (int v : {ly(TextTopPx), lx(TextLeftPx), int(bytes.size()), 0})
            append16(params, quint16(v));
        params += chars;
        for (int d : dx)
            append16(params, quint16(d));
        b.addRaw(0x0A32, params);
    } else {
        append16(params, quint16(bytes.size()));
        params += chars;
        append16(params, quint16(ly(TextTopPx)));
        append16(params, quint16(lx(TextLeftPx)));
        b.addRaw(0x0521, params);
    }
    return b.file(BoxRight, BoxBottom, UnitsPerInch);
}

// How many pixels of two canvases differ, and where; with coverageOnly, only in whether they
// are drawn at all.
QString differenceText(const QImage& a, const QImage& b, int* count, bool coverageOnly = false)
{
    *count = 0;
    QRect where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (coverageOnly ? (qAlpha(pa) != 0) != (qAlpha(pb) != 0) : pa != pb) {
                ++*count;
                where |= QRect(x - OffsetPx, y - OffsetPx, 1, 1);
            }
        }
    }
    return QStringLiteral("%1 pixels differ within %2,%3 %4 x %5")
        .arg(*count).arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());
}

int inkPixels(const QImage& canvas, const QRect& within = QRect(-OffsetPx, -OffsetPx, 1 << 20, 1 << 20))
{
    int ink = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x)
            ink += qAlpha(canvas.pixel(x, y)) != 0 && within.contains(x - OffsetPx, y - OffsetPx);
    }
    return ink;
}

// The path records of an EMF as a path, read here on their own: MOVETOEX starts a figure,
// POLYBEZIERTO and LINETO, of 32 or 16 bits, go on from the figure's last point, CLOSEFIGURE closes
// it back to its start; filled with the winding rule. Each figure of the files read here begins
// with a MOVETOEX.
QPainterPath pathOfRecords(const QByteArray& emf)
{
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(emf.constData() + at); };
    const auto i32 = [&](qint64 at) { return qFromLittleEndian<qint32>(emf.constData() + at); };
    const auto i16 = [&](qint64 at) { return qFromLittleEndian<qint16>(emf.constData() + at); };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    qint64 at = u32(4);
    while (at + 8 <= emf.size() && u32(at + 4) >= 8 && u32(at + 4) <= emf.size() - at) {
        const quint32 type = u32(at);
        switch (type) {
        case 27: path.moveTo(i32(at + 8), i32(at + 12)); break;
        case 54: path.lineTo(i32(at + 8), i32(at + 12)); break;
        case 61: path.closeSubpath(); break;
        case 5: case 6: case 88: case 89: {
            const bool wide = type == 5 || type == 6;
            QList<QPointF> p;
            for (quint32 k = 0; k < u32(at + 24); ++k)
                p.append(wide ? QPointF(i32(at + 28 + 8 * k), i32(at + 32 + 8 * k))
                              : QPointF(i16(at + 28 + 4 * k), i16(at + 30 + 4 * k)));
            if (type == 5 || type == 88) {
                for (qsizetype k = 0; k + 2 < p.size(); k += 3)
                    path.cubicTo(p[k], p[k + 1], p[k + 2]);
            } else {
                for (QPointF q : p)
                    path.lineTo(q);
            }
            break;
        }
        default: break;
        }
        at += u32(at + 4);
    }
    return path;
}

// A path of figures of a signature's kind, filled blue with the winding rule: from each start (in
// picture pixels) MOVETOEX, a curve above the way to 20 pixels to its right (POLYBEZIERTO16), a
// line back to below the middle (LINETO), CLOSEFIGURE. With linesAfter, two LINETOs follow the
// last CLOSEFIGURE: a figure of their own from where that one began, 30 pixels down and right,
// then 30 down.
QByteArray emfFigures(const QList<QPoint>& startsPx, bool linesAfter = false)
{
    EmfBuilder b = emfStart();
    b.add(19, {2});                                                          // SETPOLYFILLMODE winding
    b.add(39, {1, 0, BlueRef, 0}).add(37, {1}).add(37, {StockNullPen});
    b.add(59, {});                                                           // BEGINPATH
    for (QPoint s : startsPx) {
        b.add(27, {lx(s.x()), ly(s.y())});                                    // MOVETOEX
        QByteArray curve;
        append32s(curve, {0, 0, 0, 0, 3});
        for (QPoint p : {s + QPoint(5, -15), s + QPoint(15, -15), s + QPoint(20, 0)}) {
            append16(curve, quint16(lx(p.x())));
            append16(curve, quint16(ly(p.y())));
        }
        b.addRaw(88, curve);                                                  // POLYBEZIERTO16
        b.add(54, {lx(s.x() + 10), ly(s.y() + 10)});                          // LINETO
        b.add(61, {});                                                        // CLOSEFIGURE
    }
    if (linesAfter) {
        const QPoint s = startsPx.last();
        b.add(54, {lx(s.x() + 30), ly(s.y() + 30)}).add(54, {lx(s.x()), ly(s.y() + 30)});
    }
    b.add(60, {}).add(62, {0, 0, -1, -1});                                   // ENDPATH, FILLPATH
    return b.file(FrameRight, FrameBottom);
}

} // namespace

Q_DECLARE_METATYPE(Pixels)

Q_DECLARE_METATYPE(Expected)

class TestMetafile : public QObject {
    Q_OBJECT

private slots:
    void readsFrame_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("enhanced");
        QTest::addColumn<QSize>("size");
        QTest::newRow("EMF 25.4 x 12.7 mm") << emfFile() << true << QSize(96, 48);
        QTest::newRow("EMF frame rounded to nearest") << emfFile(1000, 500) << true << QSize(38, 19);
        QTest::newRow("EMF of 104 bytes") << emfFile(2540, 1270, 16, false) << true << QSize(96, 48);
        QTest::newRow("EMF with an empty frame takes its bounds, edges included") << emfFile(0, 0) << true << QSize(96, 48);
        QTest::newRow("WMF 1440 units per inch") << wmfFile() << false << QSize(96, 48);
        QTest::newRow("WMF 576 units per inch, rounded") << wmfFile(1000, 300, 576) << false << QSize(167, 50);
        // Loading allocates nothing by the frame: only its sides are bounded.
        QTest::newRow("EMF frame of 20000 x 20000 pixels") << emfFile(529167, 529167) << true << QSize(20000, 20000);
        QTest::newRow("EMF frame of 12047 x 15591 pixels") << hugeFrameEmf() << true
                                                          << QSize(HugeFrameWidthPx, HugeFrameHeightPx);
        QTest::newRow("EMF frame 16777215 pixels wide, the largest side") << emfFile(443897160, 1270) << true
                                                                         << QSize(16777215, 48);
    }

    void readsFrame()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, enhanced);
        QFETCH(QSize, size);
        TMetafile metafile;
        QVERIFY(metafile.transparent());
        TMemoryStream stream(bytesOf(file));
        metafile.loadFromStream(stream);
        QCOMPARE(metafile.enhanced(), enhanced);
        QCOMPARE(QSize(metafile.width(), metafile.height()), size);

        TMemoryStream saved;
        metafile.saveToStream(saved);
        QCOMPARE(qbytes(saved.bytes()), file);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QByteArray emf = emfFile();
        const QByteArray wmf = wmfFile();
        const QString outOfResources = QString::fromUtf8("Systemressourcen erschöpft.");
        const auto invalid = [](const char* name, const QByteArray& file) {
            QTest::newRow(name) << file << "EInvalidGraphic" << "Metadatei ist ungültig";
        };

        invalid("0 bytes", QByteArray());
        invalid("EMF of 100 bytes", emfFile(2540, 1270, 12, false));
        invalid("EMF signature wrong", patched32(emf, 40, 0x584D4520));
        invalid("EMF first record not the header", patched32(emf, 0, 2));
        invalid("EMF record running past the end", patched32(emf, 88 + 4, 48));
        invalid("EMF record of 6 bytes", patched32(emf, 88 + 4, 6));
        invalid("EMF record size not a multiple of 4", patched32(emf, 88 + 4, 14));
        invalid("EMF nBytes beyond the file", patched32(emf, 48, quint32(emf.size() + 4)));
        invalid("EMF last record not EOF", patched32(emf, emf.size() - 20, 18));
        const quint16 checksum = qFromLittleEndian<quint16>(wmf.constData() + 20);
        invalid("WMF checksum wrong", patched16(wmf, 20, quint16(checksum ^ 1)));
        invalid("WMF key wrong", patched32(wmf, 0, 0x9AC6CDD6));
        invalid("WMF without placeable header", wmf.mid(22));
        QByteArray noUnits = patched16(wmf, 14, 0);
        setChecksum(noUnits);
        invalid("WMF of 0 units per inch", noUnits);
        invalid("WMF METAHEADER type 3", patched16(wmf, 22, 3));
        invalid("WMF METAHEADER size 8 words", patched16(wmf, 24, 8));
        invalid("WMF METAHEADER size 10 words", patched16(wmf, 24, 10));
        invalid("WMF record running past the end", patched32(wmf, 40, 100));
        invalid("WMF record of 2 words", patched32(wmf, 40, 2));
        invalid("WMF without end record", wmf.chopped(6));

        // A side beyond the largest a view takes fails however small the other is.
        QTest::newRow("EMF frame of 0 x 81164736 pixels") << emfFile(0, std::numeric_limits<qint32>::max())
                                                         << "EOutOfResources" << outOfResources;
        QTest::newRow("EMF frame 16777216 pixels wide") << emfFile(443897161, 1270) << "EOutOfResources"
                                                       << outOfResources;
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TMetafile metafile;
        TMemoryStream stream(bytesOf(file));
        expectFailure([&] { metafile.loadFromStream(stream); }, failure, message);
        QVERIFY(metafile.empty());
    }

    void frameBeyondAnImageIsNotRenderedWhole()
    {
        TMetafile metafile;
        TMemoryStream stream(bytesOf(hugeFrameEmf()));
        metafile.loadFromStream(stream);
        expectFailure([&] { metafile.toImage(); }, "EOutOfResources", QString::fromUtf8("Systemressourcen erschöpft."));
    }

    void drawsShapesWhereTheFrameMapsThem_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Expected>("expected");
        const struct {
            const char* name;
            Shape shape;
        } shapes[] = {
            {"filled rectangle", Shape::FilledRect},
            {"polygon with pen and hatched brush", Shape::HatchedPolygon},
            {"ellipse", Shape::Ellipse},
            {"line of text", Shape::Text},
            {"stretched DIB", Shape::StretchedDib},
            {"stretched 16-bit DIB", Shape::StretchedDib16},
        };
        for (const auto& s : shapes) {
            QTest::addRow("EMF %s", s.name) << emfShape(s.shape) << expectedOf(s.shape);
            QTest::addRow("WMF %s", s.name) << wmfShape(s.shape) << expectedOf(s.shape);
        }

        // Header totals that disagree with the records, as other writers make them: the records
        // alone decide what is played.
        const QByteArray wmf = wmfShape(Shape::StretchedDib);
        const quint32 sizeWords = qFromLittleEndian<quint32>(wmf.constData() + 22 + 6);
        const auto wmfTotals = [&](const char* name, qsizetype offset, quint32 value) {
            QTest::addRow("WMF %s", name) << patched32(wmf, offset, value) << expectedOf(Shape::StretchedDib);
        };
        wmfTotals("size counting the placeable header", 22 + 6, sizeWords + 11);
        wmfTotals("size one word short", 22 + 6, sizeWords - 1);
        wmfTotals("size 0", 22 + 6, 0);
        wmfTotals("largest record 5 words, smaller than the bitmap record", 22 + 12, 5);
        QTest::addRow("WMF bytes after the end record")
            << wmf + QByteArray(10, '\x55') << expectedOf(Shape::StretchedDib);
    }

    void drawsShapesWhereTheFrameMapsThem()
    {
        QFETCH(QByteArray, file);
        QFETCH(Expected, expected);
        TMetafile metafile;
        TMemoryStream stream(bytesOf(file));
        metafile.loadFromStream(stream);
        QCOMPARE(QSize(metafile.width(), metafile.height()), QSize(PictureWidthPx, PictureHeightPx));
        const QImage canvas = played(metafile);
        for (qsizetype i = 0; i < expected.points.size(); ++i) {
            const QPoint p = expected.points[i];
            QCOMPARE(QStringLiteral("(%1, %2) %3").arg(p.x()).arg(p.y()).arg(colorText(pictureAt(canvas, p))),
                     QStringLiteral("(%1, %2) %3").arg(p.x()).arg(p.y()).arg(colorText(expected.colors[i])));
        }
        const QRect drawn = drawnBounds(canvas);
        QVERIFY2(!drawn.isEmpty(), "nothing drawn");
        QVERIFY2(expected.drawnWithin.contains(drawn),
                 qPrintable(QStringLiteral("drawn within %1,%2 %3 x %4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        if (!expected.hatchArea.isEmpty()) {
            int hatch = 0;
            int gaps = 0;
            for (int y = expected.hatchArea.top(); y <= expected.hatchArea.bottom(); ++y) {
                for (int x = expected.hatchArea.left(); x <= expected.hatchArea.right(); ++x) {
                    const QRgb c = pictureAt(canvas, QPoint(x, y));
                    hatch += c == expected.hatchColor;
                    gaps += c == 0;
                }
            }
            QVERIFY2(hatch > 0 && gaps > hatch, qPrintable(QStringLiteral("%1 hatch, %2 gaps").arg(hatch).arg(gaps)));
        }
    }

    // Damage that the system would not accept fails the load, however far into the file it lies.
    void refusesDamagedDrawings_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray emf = emfShape(Shape::StretchedDib);
        const QByteArray wmf = wmfShape(Shape::StretchedDib);
        const qsizetype emfLast = emf.size() - 20; // EMR_EOF
        const qsizetype emfDibRecord = emfLast - (80 + quadDib().size());
        QTest::newRow("EMF cut inside the bitmap record") << emf.left(emfLast - 10);
        QTest::newRow("EMF cut inside the bitmap record, nBytes fitted")
            << patched32(emf.left(emfLast - 12), 48, quint32(emfLast - 12));
        QTest::newRow("EMF bitmap record size too large")
            << patched32(emf, emfDibRecord + 4, quint32(80 + quadDib().size() + 8));
        QTest::newRow("EMF nRecords one short") << patched32(emf, 52, qFromLittleEndian<quint32>(emf.constData() + 52) - 1);
        const qsizetype wmfLast = wmf.size() - 6;
        const qsizetype wmfDibWords = (6 + 22 + quadDib().size()) / 2;
        const qsizetype wmfDibRecord = wmfLast - 2 * wmfDibWords;
        QTest::newRow("WMF cut inside the bitmap record") << wmf.left(wmfLast - 10);
        QTest::newRow("WMF bitmap record size too large") << patched32(wmf, wmfDibRecord, quint32(wmfDibWords + 1));
    }

    void refusesDamagedDrawings()
    {
        QFETCH(QByteArray, file);
        TMetafile metafile;
        TMemoryStream stream(bytesOf(file));
        expectFailure([&] { metafile.loadFromStream(stream); }, "EInvalidGraphic", "Metadatei ist ungültig");
    }

    // Records the system would take but that make no sense are skipped one by one: the red
    // rectangle recorded after them is still drawn where it belongs.
    // The records other writers use that the player used to skip, each drawn where it belongs:
    // text of 8 and 16 bits, the ROP2 mixes, regions, gradients and blits with alpha or a
    // transparent colour; and the figures of a path that begin at the position set before it.
    void drawsRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Pixels>("expected");
        const QRgb none = 0;
        const auto emfRop2 = [](int mode) {
            EmfBuilder b = emfRedBelow();
            b.add(20, {mode}).add(39, {2, 0, BlueRef, 0}).add(37, {2}).add(43, {lx(80), ly(30), lx(160), ly(90)});
            return b.file(FrameRight, FrameBottom);
        };
        // Red alone at 60, the mix over red at 100, the mix over nothing at 140.
        const auto rop2 = [&](const char* name, int mode, QRgb overRed, QRgb overNothing) {
            QTest::addRow("EMF SETROP2 %s", name) << emfRop2(mode)
                                                  << Pixels{{{60, 60}, {100, 60}, {140, 60}}, {Red, overRed, overNothing}};
        };
        rop2("R2_COPYPEN", 13, Blue, Blue);
        rop2("R2_XORPEN", 7, Magenta, none);
        rop2("R2_NOT", 6, Cyan, none);
        rop2("R2_BLACK", 1, Black, Black);
        rop2("R2_WHITE", 16, White, White);
        rop2("R2_NOP", 11, Red, none);
        rop2("R2_MASKPEN", 9, Black, none);
        rop2("R2_MERGEPEN", 15, Magenta, Blue);
        rop2("R2_MASKNOTPEN", 3, Red, none);
        rop2("R2_MASKPENNOT", 5, Blue, Blue);
        rop2("of mode 99, a copy", 99, Blue, Blue);
        {
            WmfBuilder b = wmfRedBelow();
            b.add(0x0104, {7, 0}).add(0x02FC, {0, int(BlueRef & 0xFFFF), int(BlueRef >> 16), 0}).add(0x012D, {2});
            b.add(0x041B, {ly(90), lx(160), ly(30), lx(80)});
            QTest::newRow("WMF SETROP2 R2_XORPEN") << b.file(BoxRight, BoxBottom, UnitsPerInch)
                                                   << Pixels{{{60, 60}, {100, 60}, {140, 60}}, {Red, Magenta, none}};
        }

        QTest::newRow("EMF SMALLTEXTOUT of 8-bit characters without a rectangle")
            << emfSmallText(true) << Pixels{{{45, 60}}, {none}, 0, qRgb(0, 0, 0x80), QRect(QPoint(50, 50), QPoint(85, 72))};
        QTest::newRow("EMF SMALLTEXTOUT of 16-bit characters with a rectangle")
            << emfSmallText(false) << Pixels{{{45, 60}}, {none}, 0, qRgb(0, 0, 0x80), QRect(QPoint(50, 50), QPoint(85, 72))};
        const Pixels opaqueBox{{{100, 20}, {139, 39}, {120, 30}, {99, 30}, {140, 30}, {120, 19}, {120, 40}},
                               {Green, Green, Green, none, none, none, none}, 0, qRgb(0, 0, 0x80)};
        QTest::newRow("EMF SMALLTEXTOUT of 8-bit characters, ETO_OPAQUE with a rectangle")
            << emfSmallText(true, true) << opaqueBox;
        QTest::newRow("EMF SMALLTEXTOUT of 16-bit characters, ETO_OPAQUE with a rectangle")
            << emfSmallText(false, true) << opaqueBox;

        // Two overlapping rectangles: 40,30 - 80,60 and 60,50 - 120,90.
        const QByteArray twoRects = emfRegionData({{lx(40), ly(30), lx(80), ly(60)}, {lx(60), ly(50), lx(120), ly(90)}});
        const Pixels regionFilled{{{40, 30}, {79, 45}, {70, 55}, {119, 89}, {100, 40}, {50, 80}, {39, 40}, {120, 70}},
                                  {Green, Green, Green, Green, none, none, none, none}};
        {
            EmfBuilder b = emfStart();
            b.add(39, {3, 0, GreenRef, 0});
            QTest::newRow("EMF FILLRGN") << emfRegionRecord(b, 71, {3}, twoRects) << regionFilled;
            b.add(37, {3});
            QTest::newRow("EMF PAINTRGN") << emfRegionRecord(b, 74, {}, twoRects) << regionFilled;
            // A frame 4 units (2 pixels) wide and high inside the rectangle 40,30 - 120,90.
            QTest::newRow("EMF FRAMERGN")
                << emfRegionRecord(b, 72, {3, 4, 4}, emfRegionData({{lx(40), ly(30), lx(120), ly(90)}}))
                << Pixels{{{40, 60}, {41, 60}, {42, 60}, {118, 60}, {119, 60}, {117, 60}, {80, 31}, {80, 32}, {80, 88},
                           {80, 60}, {39, 60}},
                          {Green, Green, none, Green, Green, none, Green, none, Green, none, none}};
        }
        // Where the two rectangles overlap, the red is inverted once.
        QTest::newRow("EMF INVERTRGN")
            << emfRegionRecord(emfRedBelow(), 73, {},
                               emfRegionData({{lx(60), ly(40), lx(100), ly(80)}, {lx(80), ly(50), lx(140), ly(70)}}))
            << Pixels{{{70, 45}, {90, 60}, {110, 55}, {130, 60}, {50, 60}}, {Cyan, Cyan, Cyan, none, Red}};

        // Red at 40,30 to blue at 120,90: each column (row) takes the colour of its left (top)
        // edge, so the first is red and the last one step short of blue.
        const QList<std::pair<QPoint, QRgb>> corners{{QPoint(lx(40), ly(30)), Red}, {QPoint(lx(120), ly(90)), Blue}};
        EmfBuilder horizontal = emfStart();
        horizontal.addRaw(118, emfGradient(0, corners, {0, 1}, 1));
        QTest::newRow("EMF GRADIENTFILL horizontal rectangle")
            << horizontal.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {40, 89}, {80, 60}, {119, 30}, {120, 60}, {80, 29}, {80, 90}},
                      {Red, Red, qRgb(128, 0, 128), qRgb(3, 0, 252), none, none, none}};
        EmfBuilder vertical = emfStart();
        vertical.addRaw(118, emfGradient(1, corners, {0, 1}, 1));
        QTest::newRow("EMF GRADIENTFILL vertical rectangle")
            << vertical.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 30}, {60, 60}, {60, 89}, {39, 60}}, {Red, Red, qRgb(128, 0, 128), qRgb(4, 0, 251), none}};
        // Red to blue over 40,30 - 80,60, green to red over 100,70 - 140,100.
        EmfBuilder twoPieces = emfStart();
        twoPieces.addRaw(118, emfGradient(0,
                                          {{QPoint(lx(40), ly(30)), Red}, {QPoint(lx(80), ly(60)), Blue},
                                           {QPoint(lx(100), ly(70)), Green}, {QPoint(lx(140), ly(100)), Red}},
                                          {0, 1, 2, 3}, 2));
        QTest::newRow("EMF GRADIENTFILL of two rectangles")
            << twoPieces.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {40, 59}, {79, 45}, {100, 70}, {100, 99}, {139, 85}, {90, 65}, {141, 85}, {60, 61}},
                      {Red, Red, qRgb(6, 0, 249), Green, Green, qRgb(249, 6, 0), none, none, none}};
        EmfBuilder triangle = emfStart();
        // Red, green and blue corners at 40,30, 120,30 and 40,90; an index beyond the vertices
        // leaves its triangle out.
        triangle.addRaw(118, emfGradient(2,
                                          {{QPoint(lx(40), ly(30)), Red}, {QPoint(lx(120), ly(30)), Green},
                                           {QPoint(lx(40), ly(90)), Blue}},
                                          {0, 1, 2, 0, 1, 7}, 2));
        QTest::newRow("EMF GRADIENTFILL triangle")
            << triangle.file(FrameRight, FrameBottom)
            << Pixels{{{41, 31}, {50, 40}, {110, 80}, {41, 95}}, {qRgb(244, 5, 6), qRgb(177, 33, 45), none, none}, 1};

        // Blue with half its alpha, premultiplied, over red and over nothing.
        EmfBuilder ownAlpha = emfRedBelow();
        ownAlpha.addRaw(114, emfBlendPayload(0x01FF0000, dib32(1, 1, {qRgba(0, 0, 128, 128)}), 1, 1));
        QTest::newRow("EMF ALPHABLEND with the bitmap's alpha")
            << ownAlpha.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 89}}, {qRgb(127, 0, 128), qRgb(127, 0, 128)}, 1};
        EmfBuilder constantAlpha = emfStart();
        constantAlpha.addRaw(114, emfBlendPayload(0x00800000, dib24(1, 1, {qRgb(0, 0, 255)}), 1, 1));
        QTest::newRow("EMF ALPHABLEND with a constant alpha")
            << constantAlpha.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 89}, {120, 60}}, {qRgba(0, 0, 255, 128), qRgba(0, 0, 255, 128), none}, 1};
        // Opaque blue at a constant alpha of 128 over red, also where the bitmap's own alpha is
        // taken and is 255 throughout.
        EmfBuilder constantOverRed = emfRedBelow();
        constantOverRed.addRaw(114, emfBlendPayload(0x00800000, dib24(1, 1, {qRgb(0, 0, 255)}), 1, 1));
        QTest::newRow("EMF ALPHABLEND with a constant alpha over red")
            << constantOverRed.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 89}}, {qRgb(127, 0, 128), qRgb(127, 0, 128)}, 1};
        EmfBuilder bothOverRed = emfRedBelow();
        bothOverRed.addRaw(114, emfBlendPayload(0x01800000, dib32(1, 1, {qRgba(0, 0, 255, 255)}), 1, 1));
        QTest::newRow("EMF ALPHABLEND with a constant alpha and the bitmap's alpha of 255 over red")
            << bothOverRed.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 89}}, {qRgb(127, 0, 128), qRgb(127, 0, 128)}, 1};
        // A bitmap whose own alpha is taken but is 0 throughout is opaque: its writer left the
        // fourth byte empty.
        EmfBuilder emptyAlpha = emfRedBelow();
        emptyAlpha.addRaw(114, emfBlendPayload(0x01FF0000, dib32(1, 1, {qRgba(0, 0, 255, 0)}), 1, 1));
        QTest::newRow("EMF ALPHABLEND with the bitmap's alpha 0 throughout over red")
            << emptyAlpha.file(FrameRight, FrameBottom)
            << Pixels{{{40, 30}, {119, 89}}, {qRgb(0, 0, 255), qRgb(0, 0, 255)}, 1};
        EmfBuilder keyed = emfStart();
        keyed.addRaw(116, emfBlendPayload(0x00FFFFFF, quadDib(), 2, 2));
        QTest::newRow("EMF TRANSPARENTBLT leaves its white out")
            << keyed.file(FrameRight, FrameBottom)
            << Pixels{{{60, 45}, {100, 45}, {60, 75}, {100, 75}}, {Red, Green, Blue, none}};
        // The transparent colour is a COLORREF: 0x000000FF is red, and blue stays.
        EmfBuilder keyedRed = emfStart();
        keyedRed.addRaw(116, emfBlendPayload(RedRef, quadDib(), 2, 2));
        QTest::newRow("EMF TRANSPARENTBLT leaves its red out")
            << keyedRed.file(FrameRight, FrameBottom)
            << Pixels{{{60, 45}, {100, 45}, {60, 75}, {100, 75}}, {none, Green, Blue, White}};

        // A clip region's rectangles are the reference device's pixels (here the picture's),
        // whatever the mapping (here two units a pixel): 50,40 - 100,80 of a red fill all over.
        {
            EmfBuilder b = emfStart();
            const QByteArray region = emfRegionData({{50, 40, 100, 80}});
            QByteArray r;
            append32s(r, {region.size(), 5});                                  // RGN_COPY
            b.addRaw(75, r + region);                                            // EXTSELECTCLIPRGN
            b.add(39, {1, 0, RedRef, 0}).add(37, {1}).add(37, {StockNullPen});
            b.add(43, {lx(0), ly(0), lx(PictureWidthPx), ly(PictureHeightPx)});
            QTest::newRow("EMF EXTSELECTCLIPRGN in device pixels under a mapping of two units a pixel")
                << b.file(FrameRight, FrameBottom)
                << Pixels{{{50, 40}, {99, 79}, {99, 40}, {50, 79}, {49, 60}, {100, 60}, {75, 39}, {75, 80}},
                          {Red, Red, Red, Red, none, none, none, none}, 0, 0, QRect(QPoint(50, 40), QPoint(99, 79))};
        }

        // Under a mapping that turns y up (20 units a pixel, the picture's top at 4880), as the
        // writers of such files record it: a box of negative height from its top down. The DIB
        // comes out upright; one less than a pixel high covers no pixel's centre and draws
        // nothing.
        const auto emfYUpBlit = [](int top, int height) {
            EmfBuilder b = emfStart();
            b.add(9, {BoxRight * 10, -BoxBottom * 10}).add(10, {1000, 2000 + BoxBottom * 10});
            b.addRaw(77, emfBlitPayload(QRect(1800, top, 1600, height), 0x00CC0020, quadDib(), 2, 2));
            return b.file(FrameRight, FrameBottom);
        };
        QTest::newRow("EMF STRETCHBLT under a mapping with y up")
            << emfYUpBlit(4880 - 20 * 30, -20 * 60)
            << Pixels{{{60, 45}, {100, 45}, {60, 75}, {100, 75}, {80, 29}, {80, 90}}, {Red, Green, Blue, White, none, none}};
        QTest::newRow("EMF STRETCHBLT under a mapping with y up, 0.6 pixels high between two centres")
            << emfYUpBlit(3643, -12) << Pixels{{{60, 61}, {60, 62}, {60, 63}}, {none, none, none}};

        // A blue line from 20,100 to 20,130, its start set before the path began.
        const auto emfLine = [](bool emptyPathBetween) {
            EmfBuilder b = emfStart();
            b.add(38, {5, 0, 0, 0, BlueRef}).add(37, {5}).add(27, {lx(20), ly(100)});
            if (emptyPathBetween)
                b.add(59, {}).add(60, {}).add(64, {0, 0, -1, -1});
            b.add(59, {}).add(54, {lx(20), ly(130)}).add(60, {}).add(64, {0, 0, -1, -1});
            return b.file(FrameRight, FrameBottom);
        };
        const Pixels line{{{20, 100}, {20, 115}, {20, 129}}, {Blue, Blue, Blue}, 0, 0, QRect(QPoint(20, 100), QPoint(20, 130))};
        QTest::newRow("EMF MOVETOEX, BEGINPATH, LINETO, ENDPATH, STROKEPATH") << emfLine(false) << line;
        QTest::newRow("EMF MOVETOEX, an empty path, then BEGINPATH, LINETO") << emfLine(true) << line;

        // WMF regions: one scan from 30 to 90 of the runs 40 - 60 and 100 - 120.
        const QByteArray runs = wmfRegion(ly(30), ly(90), {{lx(40), lx(60)}, {lx(100), lx(120)}});
        const Pixels inRuns{{{40, 30}, {59, 89}, {80, 60}, {110, 60}, {120, 60}}, {Red, Red, none, Red, none}};
        const auto wmfClipped = [&](const std::function<void(WmfBuilder&)>& clip) {
            WmfBuilder b = wmfStart();
            b.addRaw(0x06FF, runs); // slot 0
            clip(b);
            b.add(0x02FC, {0, int(RedRef & 0xFFFF), int(RedRef >> 16), 0}).add(0x012D, {1});
            b.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {2});
            b.add(0x041B, {ly(90), lx(120), ly(30), lx(40)});
            return b.file(BoxRight, BoxBottom, UnitsPerInch);
        };
        QTest::newRow("WMF SELECTOBJECT of a region clips")
            << wmfClipped([](WmfBuilder& b) { b.add(0x012D, {0}); }) << inRuns;
        QTest::newRow("WMF SELECTCLIPREGION clips")
            << wmfClipped([](WmfBuilder& b) { b.add(0x012C, {0}); }) << inRuns;
        QTest::newRow("WMF SELECTCLIPREGION of an empty slot ends the clipping")
            << wmfClipped([](WmfBuilder& b) { b.add(0x012C, {0}).add(0x012C, {7}); })
            << Pixels{{{40, 30}, {80, 60}, {119, 89}}, {Red, Red, Red}};
        {
            WmfBuilder b = wmfStart();
            b.addRaw(0x06FF, runs).add(0x02FC, {0, int(GreenRef & 0xFFFF), int(GreenRef >> 16), 0});
            b.add(0x0228, {0, 1});
            QTest::newRow("WMF FILLREGION")
                << b.file(BoxRight, BoxBottom, UnitsPerInch)
                << Pixels{{{40, 30}, {59, 89}, {80, 60}, {110, 60}}, {Green, Green, none, Green}};
        }
        // A region of two scans: 40 - 80 from 30 to 60, then 100 - 140 from 60 to 90.
        const QByteArray twoScans = wmfRegion(QList<WmfScan>{{ly(30), ly(60), {{lx(40), lx(80)}}},
                                                             {ly(60), ly(90), {{lx(100), lx(140)}}}});
        const Pixels inScans{{{40, 30}, {79, 59}, {100, 60}, {139, 89}, {100, 45}, {50, 75}, {90, 60}},
                             {Green, Green, Green, Green, none, none, none}};
        {
            WmfBuilder b = wmfStart();
            b.addRaw(0x06FF, twoScans).add(0x02FC, {0, int(GreenRef & 0xFFFF), int(GreenRef >> 16), 0});
            b.add(0x0228, {0, 1});
            QTest::newRow("WMF FILLREGION of two scans") << b.file(BoxRight, BoxBottom, UnitsPerInch) << inScans;
            b.add(0x012D, {1}).add(0x012B, {0});
            QTest::newRow("WMF PAINTREGION of two scans") << b.file(BoxRight, BoxBottom, UnitsPerInch) << inScans;
        }
        // Three triangles of one polygon set, with the winding rule: nothing is filled between
        // them (joined into one figure, their first points would make a wedge over 80,110).
        {
            WmfBuilder b = wmfRedBelow();
            b.add(0x0106, {2});                                               // SETPOLYFILLMODE winding
            b.add(0x0538, {3, 3, 3, 3, lx(20), ly(100), lx(50), ly(100), lx(35), ly(115), lx(80), ly(130), lx(110),
                           ly(130), lx(95), ly(115), lx(140), ly(100), lx(170), ly(100), lx(155), ly(115)});
            QTest::newRow("WMF POLYPOLYGON of three triangles")
                << b.file(BoxRight, BoxBottom, UnitsPerInch)
                << Pixels{{{35, 103}, {95, 127}, {155, 103}, {80, 110}, {60, 102}, {120, 102}},
                          {Red, Red, Red, none, none, none}};
        }
        // Records after the end record are not played.
        {
            QByteArray file = wmfShape(Shape::FilledRect);
            append32(file, 7);
            for (int v : {0x041B, ly(130), lx(180), ly(100), lx(140)})
                append16(file, quint16(v));
            QTest::newRow("WMF a rectangle recorded after the end record")
                << file << Pixels{{{80, 60}, {160, 115}}, {Red, none}, 0, 0, QRect(QPoint(40, 30), QPoint(119, 89))};
        }
        {
            WmfBuilder b = wmfRedBelow();
            b.addRaw(0x06FF, runs).add(0x012A, {2});
            QTest::newRow("WMF INVERTREGION")
                << b.file(BoxRight, BoxBottom, UnitsPerInch)
                << Pixels{{{50, 60}, {80, 60}, {110, 60}}, {Cyan, Red, Cyan}};
        }
    }

    void drawsRecords()
    {
        QFETCH(QByteArray, file);
        QFETCH(Pixels, expected);
        const QImage canvas = playedPremultiplied(file);
        const auto close = [&](QRgb a, QRgb b) {
            const int t = expected.tolerance;
            return std::abs(qAlpha(a) - qAlpha(b)) <= t && std::abs(qRed(a) - qRed(b)) <= t
                   && std::abs(qGreen(a) - qGreen(b)) <= t && std::abs(qBlue(a) - qBlue(b)) <= t;
        };
        for (qsizetype i = 0; i < expected.points.size(); ++i) {
            const QPoint p = expected.points[i];
            const QRgb c = qUnpremultiply(pictureAt(canvas, p));
            const QString where = QStringLiteral("(%1, %2) ").arg(p.x()).arg(p.y());
            QCOMPARE(where + argbText(close(c, expected.colors[i]) ? expected.colors[i] : c), where + argbText(expected.colors[i]));
        }
        bool somewhere = expected.somewhere == 0;
        for (int y = 0; y < canvas.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb c = line[x];
                // Every pixel a premultiplied colour: no channel above its alpha.
                QVERIFY2(qRed(c) <= qAlpha(c) && qGreen(c) <= qAlpha(c) && qBlue(c) <= qAlpha(c),
                         qPrintable(QStringLiteral("(%1, %2) %3").arg(x - OffsetPx).arg(y - OffsetPx).arg(argbText(c))));
                somewhere = somewhere || canvas.pixel(x, y) == expected.somewhere;
            }
        }
        QVERIFY2(somewhere, qPrintable(argbText(expected.somewhere) + QStringLiteral(" drawn nowhere")));
        if (!expected.drawnWithin.isEmpty()) {
            const QRect drawn = drawnBounds(canvas);
            QVERIFY2(expected.drawnWithin.contains(drawn),
                     qPrintable(QStringLiteral("drawn within %1,%2 %3 x %4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        }
    }

    // 8-bit text is held in the code page of its font's character set: it draws the characters
    // its bytes stand for, as the same text given in UTF-16 (EXTTEXTOUTW) in the same font does.
    void drawsTextInItsFontsCodePage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("unicodeFile");
        QTest::addColumn<int>("writingSystem");
        const auto row = [](const char* name, const QByteArray& file, int charset, const char* utf8,
                            QFontDatabase::WritingSystem script, const QList<int>& dx = {}) {
            QTest::newRow(name) << file << emfUnicodeText(charset, QString::fromUtf8(utf8), dx) << int(script);
        };
        using DB = QFontDatabase;
        row("WMF TEXTOUT, SHIFTJIS_CHARSET", wmfText(128, "\x82\x51\x82\x4F\x82\x4F\x82\x54\x94\x4E\x93\x78", false), 128,
            "２００５年度", DB::Japanese);
        row("WMF EXTTEXTOUT, GB2312_CHARSET", wmfText(134, "\xD6\xD0\xCE\xC4\xD7\xD6", true), 134, "中文字", DB::SimplifiedChinese);
        row("WMF TEXTOUT, RUSSIAN_CHARSET", wmfText(204, "\xCF\xF0\xE8\xE2\xE5\xF2", false), 204, "Привет", DB::Cyrillic);
        row("EMF EXTTEXTOUTA, CHINESEBIG5_CHARSET", emfExtTextOut(136, 83, "\xA4\xA4\xA4\xE5", 4), 136, "中文",
            DB::TraditionalChinese);
        row("EMF SMALLTEXTOUT of 8-bit characters, HANGUL_CHARSET", emfSmallText8(129, "\xC7\xD1\xB1\xB9"), 129, "한국",
            DB::Korean);
        // A double-byte character advances by the sum of its two bytes' advances.
        row("WMF EXTTEXTOUT of SHIFTJIS_CHARSET with an advance for each byte",
            wmfText(128, "\x94\x4E\x93\x78\x93\xFA", true, {10, 30, 55, 5, 20, 20}), 128, "年度日", DB::Japanese,
            {40, 60, 40});
    }

    void drawsTextInItsFontsCodePage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, unicodeFile);
        QFETCH(int, writingSystem);
        if (QFontDatabase::families(QFontDatabase::WritingSystem(writingSystem)).isEmpty())
            QSKIP("no installed font has these characters (Debian: fonts-wqy-microhei)");
        const QImage expected = played(unicodeFile);
        QVERIFY2(inkPixels(expected) > 100, "the text in UTF-16 draws nothing");
        int differing = 0;
        const QString difference = differenceText(played(file), expected, &differing);
        QVERIFY2(differing == 0, qPrintable(difference));
    }

    // "年度日" with advances of 10 + 30, 55 + 5 and 20 + 20 units for its bytes: its characters
    // stand 20, then 30 pixels apart from x = 20, a gap before the last; the advances of the
    // first three bytes (5, 15, 27.5 pixels) or the font's own (20 pixels each) would leave it none.
    void advancesADoubleByteCharacterByBothItsBytes()
    {
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
            QSKIP("no installed font has Japanese characters (Debian: fonts-wqy-microhei)");
        const QImage canvas = played(wmfText(128, "\x94\x4E\x93\x78\x93\xFA", true, {10, 30, 55, 5, 20, 20}));
        const auto inkIn = [&](int left, int right) {
            return inkPixels(canvas, QRect(QPoint(left, 0), QPoint(right, PictureHeightPx - 1)));
        };
        QCOMPARE(inkIn(0, TextLeftPx - 1), 0);
        QVERIFY(inkIn(TextLeftPx, 39) > 20);
        QVERIFY(inkIn(40, 59) > 20);
        QCOMPARE(inkIn(61, 69), 0);
        QVERIFY(inkIn(70, 89) > 20);
        QCOMPARE(inkIn(91, PictureWidthPx - 1), 0);
    }

    // A path of many figures, each begun by MOVETOEX and closed by CLOSEFIGURE, fills its figures
    // and nothing between them: as the same figures read from the records here and filled by the
    // painter with the winding rule do.
    void fillsEachFigureOfAPath_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QTransform>("logicalToPicture");
        QTest::newRow("three figures of MOVETOEX, POLYBEZIERTO16, LINETO, CLOSEFIGURE")
            << emfFigures({{20, 40}, {90, 110}, {160, 40}}) << QTransform(0.5, 0, 0, 0.5, -500, -1000);
        QTest::newRow("lines after CLOSEFIGURE, from where the closed figure began")
            << emfFigures({{20, 40}, {120, 60}}, true) << QTransform(0.5, 0, 0, 0.5, -500, -1000);

        // The first three figures of a signature another program recorded (MM_TEXT, world
        // transform the identity: logical units are the reference device's pixels).
        QFile repro(QStringLiteral(VISTREL_REPRO "/many-figures.emf"));
        QByteArray bytes;
        QTransform toPicture;
        if (repro.open(QIODevice::ReadOnly)) {
            bytes = repro.readAll();
            const auto i32 = [&](qint64 at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
            const double perMmX = double(i32(72)) / i32(80);
            const double perMmY = double(i32(76)) / i32(84);
            const QRectF frame(QPointF(i32(24) * perMmX / 100, i32(28) * perMmY / 100),
                               QPointF(i32(32) * perMmX / 100, i32(36) * perMmY / 100));
            // The tests draw every picture into the same rectangle.
            const double sx = PictureWidthPx / frame.width();
            const double sy = PictureHeightPx / frame.height();
            toPicture = QTransform(sx, 0, 0, sy, -frame.left() * sx, -frame.top() * sy);
        }
        QTest::newRow("a signature's first three figures (../shared/repro/many-figures.emf)") << bytes << toPicture;
    }

    void fillsEachFigureOfAPath()
    {
        QFETCH(QByteArray, file);
        QFETCH(QTransform, logicalToPicture);
        if (file.isEmpty())
            QSKIP("../shared/repro/many-figures.emf is absent");
        TMetafile metafile;
        TMemoryStream stream(bytesOf(file));
        metafile.loadFromStream(stream);
        const QImage drawn = played(metafile);
        QImage expected(drawn.size(), QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.translate(OffsetPx, OffsetPx);
            painter.setTransform(logicalToPicture, true);
            painter.fillPath(pathOfRecords(file), Qt::black);
        }
        const int filled = inkPixels(expected);
        QVERIFY2(filled > 100, "the figures fill nothing");
        int differing = 0;
        const QString difference = differenceText(drawn, expected, &differing, true);
        QVERIFY2(differing <= filled / 100, qPrintable(QStringLiteral("of %1 filled, ").arg(filled) + difference));
    }

    void skipsHostileRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        const qint64 huge = 0x7FFFFFFF;
        auto emf = [](const char* name, const std::function<void(EmfBuilder&)>& hostile) {
            EmfBuilder b = emfStart();
            hostile(b);
            QTest::addRow("EMF %s", name) << emfShape(Shape::FilledRect, b);
        };
        auto wmf = [](const char* name, const std::function<void(WmfBuilder&)>& hostile) {
            WmfBuilder b = wmfStart();
            hostile(b);
            QTest::addRow("WMF %s", name) << wmfShape(Shape::FilledRect, b);
        };
        auto emfPoints16 = [](quint32 type, qint64 count, int stored) {
            QByteArray r;
            for (qint64 v : {qint64(0), qint64(0), qint64(0), qint64(0), count})
                append32(r, quint32(v));
            for (int i = 0; i < stored; ++i) {
                append16(r, quint16(lx(i % 100)));
                append16(r, quint16(ly(i % 70)));
            }
            return std::make_pair(type, r);
        };

        emf("object indices out of range", [&](EmfBuilder& b) {
            b.add(39, {9999, 0, BlueRef, 0}).add(37, {500}).add(40, {huge}).add(37, {0x80000000 + 99});
        });
        emf("polygon of -1 points", [&](EmfBuilder& b) {
            const auto [type, r] = emfPoints16(86, 0xFFFFFFFF, 3);
            b.addRaw(type, r);
        });
        emf("polyline of 2^28 points", [&](EmfBuilder& b) { b.add(4, {0, 0, 0, 0, 0x10000000, lx(1), ly(1)}); });
        emf("poly-polygon counts beyond its points", [&](EmfBuilder& b) {
            b.add(91, {0, 0, 0, 0, 2, 4, huge, 5, lx(1), ly(1), lx(2), ly(2)});
        });
        emf("5000 saves and a restore past them", [&](EmfBuilder& b) {
            for (int i = 0; i < 5000; ++i)
                b.add(33, {});
            b.add(34, {-6000}).add(34, {-5000});
        });
        emf("restore without a save", [&](EmfBuilder& b) { b.add(34, {-1}).add(34, {3}); });
        emf("window extent of 0", [&](EmfBuilder& b) { b.add(9, {0, 0}); });
        emf("window extent of 1 unit", [&](EmfBuilder& b) {
            b.add(33, {}).add(9, {1, 1}).add(43, {lx(0), ly(0), lx(100), ly(100)}).add(34, {-1});
        });
        emf("world transform not finite", [&](EmfBuilder& b) {
            b.add(35, {0x7FC00000, 0, 0, 0x3F800000, 0, 0}).add(36, {0x7F800000, 0, 0, 0x7F800000, 0, 0, 4});
        });
        emf("pen 2^31 units wide", [&](EmfBuilder& b) {
            b.add(38, {5, 0, huge, 0, BlueRef}).add(37, {5}).add(27, {lx(0), ly(130)}).add(54, {lx(10), ly(130)});
        });
        emf("path of 1.5 million points", [&](EmfBuilder& b) {
            b.add(59, {});
            for (int i = 0; i < 3; ++i) {
                const auto [type, r] = emfPoints16(89, 500000, 500000);
                b.addRaw(type, r);
            }
            b.add(60, {}).add(64, {0, 0, 0, 0});
        });
        emf("text of 2^31 characters", [&](EmfBuilder& b) {
            b.add(84, {0, 0, 0, 0, 1, 0, 0, lx(0), ly(0), huge, 76, 0, 0, 0, 0, 0, 0});
        });
        emf("bitmap header beyond the record", [&](EmfBuilder& b) {
            b.add(81, {0, 0, 0, 0, lx(0), ly(0), 0, 0, 2, 2, 0x7FFFFFF0, 40, 0x7FFFFFF0, 16, 0, 0x00CC0020, 10, 10});
        });
        emf("RLE bitmap of 2^26 pixels in 4 bytes", [&](EmfBuilder& b) {
            b.add(81, {0, 0, 0, 0, lx(0), ly(0), 0, 0, 8192, 8192, 80, 44, 124, 4, 0, 0x00CC0020, 10, 10, 40, 8192, 8192,
                       0x80001, 1, 4, 0, 0, 1, 0, 0, 0x01000000});
        });
        emf("clip region of 2^31 rectangles", [&](EmfBuilder& b) {
            b.add(75, {32 + 16, 5, 32, 1, huge, 16, 0, 0, 100, 100, 0, 0, 10, 10}).add(75, {0, 5});
        });

        emf("SETROP2 of mode 2^31", [&](EmfBuilder& b) { b.add(20, {huge}); });
        emf("fill region of 2^31 rectangles", [&](EmfBuilder& b) {
            b.add(39, {3, 0, BlueRef, 0}).add(71, {0, 0, 0, 0, 48, 3, 32, 1, huge, 16, 0, 0, 0, 0, lx(0), ly(0), lx(10), ly(10)});
        });
        emf("invert region of rectangles beyond the record", [&](EmfBuilder& b) {
            b.add(73, {0, 0, 0, 0, 64, 32, 1, 3, 48, 0, 0, 0, 0, lx(0), ly(0), lx(190), ly(140)});
        });
        emf("frame region 2^31 units wide", [&](EmfBuilder& b) {
            b.add(39, {3, 0, BlueRef, 0}).add(72, {0, 0, 0, 0, 48, 3, huge, huge, 32, 1, 1, 16, 0, 0, 0, 0, lx(0), ly(0), lx(190), ly(140)});
        });
        emf("frame region with a pen for a brush", [&](EmfBuilder& b) {
            b.add(72, {0, 0, 0, 0, 48, 0x80000007, 2, 2, 32, 1, 1, 16, 0, 0, 0, 0, lx(0), ly(0), lx(190), ly(140)});
        });
        emf("gradient of 2^31 vertices", [&](EmfBuilder& b) { b.add(118, {0, 0, 0, 0, huge, 1, 0, lx(0), ly(0), 0, 0}); });
        emf("gradient of 2^20 triangles in its record", [&](EmfBuilder& b) {
            b.add(118, {0, 0, 0, 0, 1, 0x100000, 2, lx(0), ly(0), 0, 0, 0, 0, 0});
        });
        emf("gradient whose indices name no vertex", [&](EmfBuilder& b) {
            b.add(118, {0, 0, 0, 0, 1, 2, 0, lx(0), ly(0), 0, 0, 0, huge, 0, 5});
        });
        emf("gradient triangle of one point", [&](EmfBuilder& b) {
            b.add(118, {0, 0, 0, 0, 1, 1, 2, lx(5), ly(5), 0, 0, 0, 0, 0});
        });
        emf("small text of 2^31 characters", [&](EmfBuilder& b) {
            b.add(108, {lx(0), ly(0), huge, 0x300, 1, 0x3F800000, 0x3F800000, 0x41414141});
        });
        emf("alpha blend of a bitmap beyond the record", [&](EmfBuilder& b) {
            QByteArray r = emfBlendPayload(0x01FF0000, dib32(1, 1, {qRgba(0, 0, 255, 255)}), 1, 1);
            b.addRaw(114, patched32(r, 92 - 8, 0x7FFFFFF0));
        });
        emf("transparent blit of 2^26 pixels in 4 bytes", [&](EmfBuilder& b) {
            QByteArray dib = dib24(1, 1, {qRgb(0, 0, 255)});
            dib = patched32(patched32(dib, 4, 8192), 8, 8192);
            b.addRaw(116, emfBlendPayload(0x00FFFFFF, dib, 8192, 8192));
        });

        wmf("object indices out of range", [&](WmfBuilder& b) { b.add(0x012D, {500}).add(0x01F0, {0xFFFF}); });
        wmf("SETROP2 of mode 65535", [&](WmfBuilder& b) { b.add(0x0104, {0xFFFF, 0}); });
        wmf("region of 65535 scans in its record", [&](WmfBuilder& b) {
            b.add(0x06FF, {0, 6, 0, 0, 30, 0xFFFF, 2, 0, 0, 10, 10, 2, 0, 10, 0, 10, 2}).add(0x012D, {0}).add(0x01F0, {0});
        });
        wmf("region scan of an odd count", [&](WmfBuilder& b) {
            b.add(0x06FF, {0, 6, 0, 0, 30, 1, 3, 0, 0, 10, 10, 3, 0, 10, 0, 10, 5, 3}).add(0x012C, {0}).add(0x01F0, {0});
        });
        wmf("region operations on slots holding no region", [&](WmfBuilder& b) {
            b.add(0x0228, {0, 1}).add(0x012A, {300}).add(0x012B, {0}).add(0x0429, {0, 0, 5, 5}).add(0x012C, {400});
        });
        wmf("more objects than the table holds", [&](WmfBuilder& b) {
            for (int i = 0; i < 20; ++i)
                b.add(0x02FC, {0, int(BlueRef & 0xFFFF), int(BlueRef >> 16), 0});
            for (int i = 0; i < 20; ++i)
                b.add(0x01F0, {i});
        });
        wmf("polygon of -1 points", [&](WmfBuilder& b) { b.add(0x0324, {-1, lx(1), ly(1)}); });
        wmf("poly-polygon of 65535 polygons", [&](WmfBuilder& b) { b.add(0x0538, {0xFFFF, 3, 3}); });
        wmf("5000 saves and a restore past them", [&](WmfBuilder& b) {
            for (int i = 0; i < 5000; ++i)
                b.add(0x001E, {});
            b.add(0x0127, {-6000}).add(0x0127, {-5000});
        });
        wmf("window extent of 0", [&](WmfBuilder& b) { b.add(0x020C, {0, 0}); });
        wmf("window extent of 1 unit", [&](WmfBuilder& b) {
            b.add(0x001E, {}).add(0x020C, {1, 1}).add(0x041B, {ly(100), lx(100), ly(0), lx(0)}).add(0x0127, {-1});
        });
        wmf("pen 32767 units wide", [&](WmfBuilder& b) {
            b.add(0x02FA, {0, 32767, 0, 0, 0}).add(0x012D, {0}).add(0x0214, {ly(130), lx(0)}).add(0x0213, {ly(130), lx(10)});
            b.add(0x01F0, {0});
        });
        wmf("text longer than its record", [&](WmfBuilder& b) { b.add(0x0521, {30000, 0, 0, 0}); });
        wmf("bitmap header cut short", [&](WmfBuilder& b) {
            b.add(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, ly(0), lx(0), 40, 0});
        });
    }

    void skipsHostileRecords()
    {
        QFETCH(QByteArray, file);
        const qint64 allocatedBefore = ImageLimits::allocatedBytes();
        const QImage canvas = played(file);
        QCOMPARE(colorText(pictureAt(canvas, QPoint(80, 60))), colorText(qRgb(255, 0, 0)));
        QVERIFY(ImageLimits::allocatedBytes() - allocatedBefore < qint64(1) << 20);
    }
};

QTEST_MAIN(TestMetafile)
#include "test_metafile.moc"
