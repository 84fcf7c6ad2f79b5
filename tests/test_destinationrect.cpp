/*
 * Checks the arithmetic that places an image inside a view, with one table of sizes for each group
 * of options. Each data function fills the rows for the slot of the same name, which Qt Test runs
 * once per row, so the columns fetched must match those declared in name and type. The expected
 * pixels are literals, so a change in rounding shows up as a failing row.
 */
#include "view/destinationrect.h"

#include <QTest>

namespace {

// With the height below this makes a 4:3 view; the edges in background_data are worked out for
// these two numbers and have to change with them.
constexpr int BackgroundWidthPx = 320;
constexpr int BackgroundHeightPx = 240;

} // namespace

class TestDestinationRect : public QObject {
    Q_OBJECT

private slots:
    void background_data()
    {
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<int>("imageHeight");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QList<int>>("expected"); // left, top, right, bottom

        // A 0 x 0 image has no aspect ratio to keep, so the expected result is the whole view.
        QTest::newRow("none, Stretch at start fills the view") << 0 << 0 << true << QList<int>{0, 0, 320, 240};
        // Each margin is half of what is left over: (320 - 200) / 2 = 60 and (240 - 100) / 2 = 70.
        QTest::newRow("200 x 100 at its own size, centred") << 200 << 100 << false << QList<int>{60, 70, 260, 170};
        // The one spare row halves to 0, so the image starts at the top and the blank row lies
        // below it.
        QTest::newRow("320 x 239 one row short") << 320 << 239 << false << QList<int>{0, 0, 320, 239};
        QTest::newRow("320 x 240 exactly") << 320 << 240 << true << QList<int>{0, 0, 320, 240};
        // Too wide for the view, so it shrinks even with Stretch off: 100 x 320 / 400 = 80 high,
        // with (240 - 80) / 2 = 80 above.
        QTest::newRow("400 x 100 scaled down without Stretch") << 400 << 100 << false << QList<int>{0, 80, 320, 160};
        QTest::newRow("100 x 400 scaled down by height") << 100 << 400 << false << QList<int>{130, 0, 190, 240};
        QTest::newRow("1000 x 100 wide strip") << 1000 << 100 << false << QList<int>{0, 104, 320, 136};
        QTest::newRow("640 x 240 stretched, wider than 4:3") << 640 << 240 << true << QList<int>{0, 60, 320, 180};
        QTest::newRow("640 x 480 halved") << 640 << 480 << true << QList<int>{0, 0, 320, 240};
        // Wider than high, yet too high once fitted to the width: clamped to the height after all.
        QTest::newRow("400 x 350 fitted to the width, then to the height") << 400 << 350 << true << QList<int>{23, 0, 297, 240};
        // 240 x (12 / 320 as a double) lies just below 9 in extended precision; plain double
        // rounds it up to 9 and gives 155,0,164,240.
        QTest::newRow("12 x 320 is 8 wide, not 9") << 12 << 320 << false << QList<int>{156, 0, 164, 240};
    }

    void background()
    {
        QFETCH(int, imageWidth);
        QFETCH(int, imageHeight);
        QFETCH(bool, stretch);
        QFETCH(QList<int>, expected);
        const QRect r = DestinationRect::compute(imageWidth, imageHeight, BackgroundWidthPx, BackgroundHeightPx,
                                                 {.stretch = stretch, .proportional = true, .center = true});
        // QRect::right() is left + width - 1, so the edges are rebuilt from the size to give the
        // exclusive ones in the table.
        QCOMPARE((QList<int>{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}), expected);
    }

    void pictureKeepsItsOwnSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("view");

        QTest::newRow("image as large as the view") << QSize(100, 50) << QSize(100, 50);
        QTest::newRow("image larger than the view is not scaled") << QSize(400, 300) << QSize(105, 105);
        QTest::newRow("image smaller than the view is not centred") << QSize(7, 7) << QSize(105, 105);
        QTest::newRow("no image") << QSize(0, 0) << QSize(105, 105);
    }

    void pictureKeepsItsOwnSize()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, view);
        const QRect r = DestinationRect::compute(image.width(), image.height(), view.width(), view.height(), {});
        QCOMPARE(r, QRect(QPoint(0, 0), image));
    }

    void centreTruncatesTowardZero_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QPoint>("topLeft");
        // A 105 x 105 view with only Center on.

        QTest::newRow("odd margin") << QSize(100, 50) << QPoint(2, 27);
        // The halves are -147.5 and -97.5; rounding down, as a right shift does, would give -148
        // and -98.
        QTest::newRow("odd surplus of a larger image") << QSize(400, 300) << QPoint(-147, -97);
    }

    void centreTruncatesTowardZero()
    {
        QFETCH(QSize, image);
        QFETCH(QPoint, topLeft);
        const QRect r = DestinationRect::compute(image.width(), image.height(), 105, 105, {.center = true});
        QCOMPARE(r, QRect(topLeft, image));
    }
};

QTEST_GUILESS_MAIN(TestDestinationRect)
#include "test_destinationrect.moc"
