#include "exceptions.h"
#include "imagelimits.h"
#include "expectfailure.h"
#include "memorystream.h"
#include "metafile.h"
#include "metafilefixtures.h"

#include <QImage>
#include <QPainter>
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
        QByteArray font;
        for (int v : {-40, 0, 0, 0, 700})
            append16(font, quint16(v));
        font.append(8, '\0');
        font.append("DejaVu Sans");
        font.append(32 - 11, '\0');
        b.addRaw(0x02FB, font).add(0x012D, {0});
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
    TMemoryStream stream(file);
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

} // namespace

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
    }

    void readsFrame()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, enhanced);
        QFETCH(QSize, size);
        TMetafile metafile;
        QVERIFY(metafile.transparent());
        TMemoryStream stream(file);
        metafile.loadFromStream(stream);
        QCOMPARE(metafile.enhanced(), enhanced);
        QCOMPARE(QSize(metafile.width(), metafile.height()), size);

        TMemoryStream saved;
        metafile.saveToStream(saved);
        QCOMPARE(saved.bytes(), file);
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
        invalid("WMF record running past the end", patched32(wmf, 40, 100));
        invalid("WMF record of 2 words", patched32(wmf, 40, 2));
        invalid("WMF without end record", wmf.chopped(6));

        // A side beyond the bounds of an image fails however empty the other is.
        QTest::newRow("EMF frame of 0 x 81164736 pixels") << emfFile(0, std::numeric_limits<qint32>::max())
                                                         << "EOutOfResources" << outOfResources;
        QTest::newRow("EMF frame of 20000 x 20000 pixels") << emfFile(529167, 529167) << "EOutOfResources"
                                                          << outOfResources;
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TMetafile metafile;
        TMemoryStream stream(file);
        expectFailure([&] { metafile.loadFromStream(stream); }, failure, message);
        QVERIFY(metafile.empty());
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
        TMemoryStream stream(file);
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
        TMemoryStream stream(file);
        expectFailure([&] { metafile.loadFromStream(stream); }, "EInvalidGraphic", "Metadatei ist ungültig");
    }

    // Records the system would take but that make no sense are skipped one by one: the red
    // rectangle recorded after them is still drawn where it belongs.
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

        wmf("object indices out of range", [&](WmfBuilder& b) { b.add(0x012D, {500}).add(0x01F0, {0xFFFF}); });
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
