// Playing a typical metafile into the 320 x 240 screen area, against QPainter drawing the same
// shapes directly, both aliased into a cleared ARGB image of that size. The metafile is an EMF
// of 577 records (a pen and a brush created, selected and deleted for each of 80 shapes:
// rectangles, ellipses, 16-bit polygons and polylines, rounded rectangles, pies; 10 lines of
// text; one stretched 32 x 32 DIB) under an anisotropic mapping. WMF playback shares the
// drawing and differs only in reading its records. Prints ours / bare and the time of one
// playback, which must stay within a few milliseconds.

#include "base/memorystream.h"
#include "bench/ratioreporter.h"
#include "kinds/metafile.h"
#include "tests/littleendian.h"
#include "tests/qtbytes.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>
#include <string>
#include <vector>

namespace {


constexpr int WidthPx = 320;
constexpr int HeightPx = 240;
// Each shape takes seven records: two creations, two selections, the figure and two deletions.
// With 4 for the set-up, 2 for the font, one per text line and 1 for the bitmap, that is 4 + 560 +
// 2 + 10 + 1 = 577, the number written by hand in main's label.
constexpr int Shapes = 80;
constexpr int Texts = 10;
// Logical units: ten per pixel.
constexpr int UnitsPerPx = 10;

// The order matters only to shapes(), which casts i % 6 to a Kind; a new kind needs that 6 raised
// as well as a case in both emfFile and drawBare.
enum class Kind { Rect, Ellipse, Polygon, Polyline, RoundRect, Pie };

struct Shape {
    Kind kind;
    QRect box; // pixels
    QRgb pen;
    QRgb brush;
};

// Starts from a fixed seed, so emfFile and playBare get identical lists from separate calls. A box
// is 10 to 89 pixels wide and 10 to 69 high, and its position is drawn from what its size leaves
// free, so it stays inside the area.
std::vector<Shape> shapes()
{
    std::vector<Shape> out;
    quint32 state = 99;
    auto next = [&state](int range) {
        // The low bits of such a generator repeat after short periods, hence the shift before the
        // remainder. The result runs from 0 to range - 1, so range must be above zero.
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    };
    for (int i = 0; i < Shapes; ++i) {
        const int w = 10 + next(80);
        const int h = 10 + next(60);
        out.push_back({Kind(i % 6), QRect(next(WidthPx - w), next(HeightPx - h), w, h),
                       qRgb(next(256), next(256), next(256)), qRgb(next(256), next(256), next(256))});
    }
    return out;
}

// Five corners, not closed here: drawPolygon joins the last to the first, drawPolyline does not.
// QRect's right and bottom are inclusive, so a box at (10, 20) of 11 x 21 gives (10, 20), (20,
// 30), (20, 40), (15, 40), (10, 30).
QPolygon polygonOf(const QRect& box)
{
    return QPolygon({box.topLeft(), QPoint(box.right(), box.center().y()), box.bottomRight(),
                     QPoint(box.center().x(), box.bottom()), QPoint(box.left(), box.center().y())});
}

// Metafiles keep red in the lowest byte where QRgb keeps blue, and the alpha is dropped:
// 0xFF102030 becomes 0x00302010.
quint32 colorRef(QRgb c)
{
    return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}

QImage dibSource()
{
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 8, (x ^ y) * 8));
    return image;
}

// A 40-byte header, then the pixels as blue, green, red. Rows must fill a multiple of four bytes;
// 32 x 3 = 96 does, so no padding is written, and another image would need a width divisible by
// four.
QByteArray dib24(const QImage& image)
{
    QByteArray out;
    for (int v : {40, image.width(), image.height()})
        append32(out, quint32(v));
    append16(out, 1);
    append16(out, 24);
    for (int i = 0; i < 6; ++i)
        append32(out, 0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    }
    return out;
}

const QString TextLine = QStringLiteral("Vistrel 2000");
const QRect DibBox(200, 150, 96, 64);

// The drawing as EMF records.
QByteArray emfFile()
{
    QByteArray records;
    int count = 0;
    // The size field counts the whole record, its own 8 bytes of type and size included: a
    // rectangle with four fields takes 8 + 16 = 24. Tails must keep it a multiple of four, as the
    // 24 bytes of TextLine's 12 characters do.
    auto add = [&](quint32 type, std::initializer_list<qint64> fields, const QByteArray& tail = {}) {
        append32(records, type);
        append32(records, quint32(8 + 4 * fields.size() + tail.size()));
        for (qint64 v : fields)
            append32(records, quint32(v));
        records += tail;
        ++count;
    };
    auto l = [](int px) { return qint64(px) * UnitsPerPx; };
    add(17, {8});
    // The same area as 3200 x 2400 logical units and then as 320 x 240 pixels, which sets the
    // scale that l() relies on.
    add(9, {l(WidthPx), l(HeightPx)});
    add(11, {WidthPx, HeightPx});
    add(18, {1});
    for (const Shape& s : shapes()) {
        // Handles 1 and 2 are deleted after every shape, so the next one can create its pen and
        // brush under the same numbers.
        add(38, {1, 0, 0, 0, colorRef(s.pen)});
        add(39, {2, 0, colorRef(s.brush), 0});
        add(37, {1});
        add(37, {2});
        const QRect& b = s.box;
        switch (s.kind) {
        case Kind::Rect: add(43, {l(b.left()), l(b.top()), l(b.right()), l(b.bottom())}); break;
        case Kind::Ellipse: add(42, {l(b.left()), l(b.top()), l(b.right()), l(b.bottom())}); break;
        // 80 units are 8 pixels, the full width and height of the corner ellipse, matching the
        // radius of 4 in drawBare.
        case Kind::RoundRect: add(44, {l(b.left()), l(b.top()), l(b.right()), l(b.bottom()), 80, 80}); break;
        case Kind::Pie:
            // The last two points bound the arc, from the middle of the right side to the middle
            // of the top: the quarter that drawPie draws with 90 * 16 sixteenths of a degree.
            add(47, {l(b.left()), l(b.top()), l(b.right()), l(b.bottom()), l(b.right()), l(b.center().y()),
                     l(b.center().x()), l(b.top())});
            break;
        case Kind::Polygon:
        case Kind::Polyline: {
            QByteArray points;
            const QPolygon p = polygonOf(b);
            for (QPoint q : p) {
                // Sixteen bits are enough, since coordinates stay below 320 x 10 = 3200.
                append16(points, quint16(l(q.x())));
                append16(points, quint16(l(q.y())));
            }
            add(s.kind == Kind::Polygon ? 86 : 87, {0, 0, 0, 0, p.size()}, points);
            break;
        }
        }
        add(40, {1});
        add(40, {2});
    }
    QByteArray font;
    // A height of -140 units is the 14 pixels that drawBare sets.
    for (int v : {-14 * UnitsPerPx, 0, 0, 0, 400})
        append32(font, quint32(v));
    font.append(8, '\0');
    for (int i = 0; i < 32; ++i)
        append16(font, i < 11 ? QStringLiteral("DejaVu Sans")[i].unicode() : 0);
    add(82, {3}, font);
    add(37, {3});
    for (int i = 0; i < Texts; ++i) {
        QByteArray chars;
        for (QChar c : TextLine)
            append16(chars, c.unicode());
        // 76 is the offset of the characters from the start of the record: 8 bytes and 17 fields
        // of four. Adding or removing a field moves it.
        add(84, {0, 0, 0, 0, 1, 0, 0, l(8), l(8 + 22 * i), TextLine.size(), 76, 0, 0, 0, 0, 0, 0}, chars);
    }
    const QByteArray dib = dib24(dibSource());
    // With 18 fields the bitmap begins at 8 + 72 = 80; its header is 40 bytes long, so its pixels
    // start at 120.
    add(81, {0, 0, 0, 0, l(DibBox.x()), l(DibBox.y()), 0, 0, 32, 32, 80, 40, 120, dib.size() - 40, 0, 0x00CC0020,
             l(DibBox.width()), l(DibBox.height())},
        dib);

    QByteArray out;
    // The frame is in hundredths of a millimetre, 2540 to the inch, at 96 pixels per inch: 320
    // pixels give 8466.
    const qint64 frameRight = qint64(WidthPx) * 2540 / 96;
    const qint64 frameBottom = qint64(HeightPx) * 2540 / 96;
    for (qint64 v : {qint64(1), qint64(108), qint64(0), qint64(0), qint64(WidthPx - 1), qint64(HeightPx - 1), qint64(0),
                     qint64(0), frameRight, frameBottom, qint64(0x464D4520), qint64(0x10000)})
        append32(out, quint32(v));
    // The file's length and record count include this 108-byte header and the 20-byte closing
    // record, neither of which passes through add(); hence the + 2.
    append32(out, quint32(108 + records.size() + 20));
    append32(out, quint32(count + 2));
    append16(out, 4);
    append16(out, 0);
    for (int v : {0, 0, 0, 1920, 1440, 508, 381, 0, 0, 0, 508000, 381000})
        append32(out, quint32(v));
    out += records;
    for (int v : {14, 20, 0, 16, 20})
        append32(out, quint32(v));
    return out;
}

// The same shapes straight through QPainter, in pixels.
void drawBare(QPainter& painter, const std::vector<Shape>& all, const QImage& dib)
{
    for (const Shape& s : all) {
        painter.setPen(QColor(s.pen));
        painter.setBrush(QColor(s.brush));
        const QRect& b = s.box;
        switch (s.kind) {
        case Kind::Rect: painter.drawRect(b); break;
        case Kind::Ellipse: painter.drawEllipse(b); break;
        case Kind::RoundRect: painter.drawRoundedRect(b, 4, 4); break;
        case Kind::Pie: painter.drawPie(b, 0, 90 * 16); break;
        case Kind::Polygon: painter.drawPolygon(polygonOf(b)); break;
        case Kind::Polyline: painter.drawPolyline(polygonOf(b)); break;
        }
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText places the baseline, so 13 pixels are added to the top of the line that the
    // metafile stores.
    for (int i = 0; i < Texts; ++i)
        painter.drawText(QPoint(8, 8 + 22 * i + 13), TextLine);
    painter.drawImage(QRectF(DibBox), dib, QRectF(0, 0, 32, 32));
}

QImage clearedCanvas()
{
    QImage canvas(WidthPx, HeightPx, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

void playOurs(benchmark::State& state, const QByteArray& file)
{
    TMemoryStream stream(bytesOf(file));
    TMetafile metafile;
    // Loaded once, outside the loop: only playback is timed, as playBare also prepares its shapes
    // and image beforehand.
    metafile.loadFromStream(stream);
    for (auto _ : state) {
        // Both loops make and clear a canvas in each pass, so that cost is in both times.
        QImage canvas = clearedCanvas();
        QPainter painter(&canvas);
        metafile.draw(painter, QRect(0, 0, WidthPx + 1, HeightPx + 1));
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void playBare(benchmark::State& state)
{
    const std::vector<Shape> all = shapes();
    const QImage dib = dibSource();
    for (auto _ : state) {
        QImage canvas = clearedCanvas();
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawBare(painter, all, dib);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Text drawing needs the GUI application object, even into an image.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QByteArray emf = emfFile();
    for (auto* b : {benchmark::RegisterBenchmark("TMetafile EMF", playOurs, emf),
                    benchmark::RegisterBenchmark("QPainter", playBare)})
        b->Unit(benchmark::kMicrosecond)->Repetitions(7)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("EMF of 577 records into 320 x 240", "TMetafile EMF", "QPainter");
    benchmark::Shutdown();
    return 0;
}
