/*
 * Checks the integer arithmetic that places a picture over a background, one axis at a time:
 * snapping to an edge, following a drag, and turning a corner into a centre and back. A test with
 * a _data function runs once per row of that table, and QFETCH finds a column by the variable's
 * name, so the two must be renamed together. The functions do not depend on each other's results
 * except in the round trip from centre to corner. The sums are expected to wrap around at the ends
 * of int, where plain signed overflow would be undefined.
 */
#include "app/positioning.h"

#include <QTest>

#include <climits>

using namespace Positioning;

class TestPositioning : public QObject {
    Q_OBJECT

private slots:
    // The screen area is 320 x 240; the rows give one axis: the offset before snapping, the
    // background's and the picture's size along that axis, and the offset after.
    void snapping_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("picture");
        QTest::addColumn<int>("expected");
        // An offset snaps to the near edge, 0, when it is at most 9 away on either side; 10 and
        // -10 are already outside.
        QTest::newRow("near: 7 snaps") << 7 << 320 << 105 << 0;
        QTest::newRow("near: 9 snaps") << 9 << 320 << 105 << 0;
        QTest::newRow("near: 10 stays") << 10 << 320 << 105 << 10;
        QTest::newRow("near: -9 snaps") << -9 << 320 << 105 << 0;
        QTest::newRow("near: -10 stays") << -10 << 320 << 105 << -10;
        QTest::newRow("near y: -9 snaps") << -9 << 240 << 105 << 0;
        QTest::newRow("near y: -10 stays") << -10 << 240 << 105 << -10;
        // The far edge is background minus picture, 320 - 105 = 215, so the band runs from 215 - 9
        // = 206 to 215 + 9 = 224.
        QTest::newRow("far x: 205 stays") << 205 << 320 << 105 << 205;
        QTest::newRow("far x: 206 snaps") << 206 << 320 << 105 << 215;
        QTest::newRow("far x: 215 is flush") << 215 << 320 << 105 << 215;
        QTest::newRow("far x: 224 snaps") << 224 << 320 << 105 << 215;
        QTest::newRow("far x: 225 stays") << 225 << 320 << 105 << 225;
        QTest::newRow("far y: 125 stays") << 125 << 240 << 105 << 125;
        QTest::newRow("far y: 126 snaps") << 126 << 240 << 105 << 135;
        QTest::newRow("far y: 144 snaps") << 144 << 240 << 105 << 135;
        QTest::newRow("far y: 145 stays") << 145 << 240 << 105 << 145;
        // A picture larger than its background has a negative far edge, 320 - 400 = -80, which
        // gives the band -89 to -71.
        QTest::newRow("larger picture x: -89 snaps") << -89 << 320 << 400 << -80;
        QTest::newRow("larger picture x: -85 snaps") << -85 << 320 << 400 << -80;
        QTest::newRow("larger picture x: -71 snaps") << -71 << 320 << 400 << -80;
        QTest::newRow("larger picture x: -90 stays") << -90 << 320 << 400 << -90;
        QTest::newRow("larger picture x: -70 stays") << -70 << 320 << 400 << -70;
        QTest::newRow("larger picture x: -5 to the near edge") << -5 << 320 << 400 << 0;
        QTest::newRow("larger picture x: 5 to the near edge") << 5 << 320 << 400 << 0;
        QTest::newRow("larger picture y: -69 snaps") << -69 << 240 << 300 << -60;
        QTest::newRow("larger picture y: -51 snaps") << -51 << 240 << 300 << -60;
        QTest::newRow("larger picture y: -70 stays") << -70 << 240 << 300 << -70;
        QTest::newRow("larger picture y: -50 stays") << -50 << 240 << 300 << -50;
        // With the far edge at 320 - 310 = 10 the bands overlap from 1 to 9. The near edge has to
        // be tried first: 5 lies within 9 of both and gives 0.
        QTest::newRow("overlapping bands: 5, the near edge wins") << 5 << 320 << 310 << 0;
        QTest::newRow("overlapping bands: 9, the near edge wins") << 9 << 320 << 310 << 0;
        QTest::newRow("overlapping bands: 10 to the far edge") << 10 << 320 << 310 << 10;
        QTest::newRow("overlapping bands: 12 to the far edge") << 12 << 320 << 310 << 10;
        QTest::newRow("overlapping bands: 19 to the far edge") << 19 << 320 << 310 << 10;
        QTest::newRow("overlapping bands: 20 stays") << 20 << 320 << 310 << 20;
        QTest::newRow("empty picture: far edge at the background's size") << 315 << 320 << 0 << 320;
        // Taking a distance here can overflow, as INT_MIN - 215 or -INT_MIN would, yet the offset
        // must come back unchanged.
        QTest::newRow("smallest offset stays") << INT_MIN << 320 << 105 << INT_MIN;
        QTest::newRow("largest offset stays") << INT_MAX << 320 << 105 << INT_MAX;
    }

    void snapping()
    {
        QFETCH(int, offset);
        QFETCH(int, background);
        QFETCH(int, picture);
        QFETCH(int, expected);
        QCOMPARE(snapped(offset, background, picture), expected);
    }

    // A press at 30,40 on a picture whose corner stands at 108,68 in the panel, then the pointer
    // somewhere else: the offset keeps the grabbed point under it.
    void dragOffsets_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("backgroundCorner");
        QTest::addColumn<int>("expected");
        // The pointer is relative to the picture's corner, so panel x 37 becomes 37 - 108 = -71.
        // Corner plus pointer, less anchor and background corner, is 108 - 71 - 30 - 0 = 7.
        QTest::newRow("pointer at panel x 37") << 108 << 37 - 108 << 30 << 0 << 7;
        QTest::newRow("pointer unchanged") << 108 << 30 << 30 << 0 << 108;
        QTest::newRow("pointer left of the panel") << 108 << -200 - 108 << 30 << 0 << -230;
        QTest::newRow("background not at the origin") << 108 << 30 << 30 << 8 << 100;
        QTest::newRow("wraps past the largest") << INT_MAX << 11 << 0 << 0 << INT_MIN + 10;
        QTest::newRow("wraps past the smallest") << INT_MIN << -1 << 0 << 0 << INT_MAX;
    }

    void dragOffsets()
    {
        QFETCH(int, corner);
        QFETCH(int, pointer);
        QFETCH(int, anchor);
        QFETCH(int, backgroundCorner);
        QFETCH(int, expected);
        QCOMPARE(dragOffset(corner, pointer, anchor, backgroundCorner), expected);
    }

    // The centre the edits show and the corner the text-changed rule sets, and that each undoes
    // the other.
    void centreAndCorner_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("centre");
        QTest::newRow("105 adds 52") << 108 << 105 << 160;
        QTest::newRow("odd 7 adds 3") << 10 << 7 << 13;
        QTest::newRow("1 adds nothing") << 10 << 1 << 10;
        QTest::newRow("no image adds nothing") << -50 << 0 << -50;
        QTest::newRow("far off the panel") << -230 << 105 << -178;
        // Half of 105 is 52, and INT_MAX + 52 wraps to INT_MIN + 51; the way back must wrap to
        // INT_MAX again.
        QTest::newRow("wraps past the largest") << INT_MAX << 105 << INT_MIN + 51;
        QTest::newRow("wraps below the smallest") << INT_MIN << 400 << INT_MIN + 200;
    }

    void centreAndCorner()
    {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(int, centre);
        QCOMPARE(centreOf(offset, size), centre);
        QCOMPARE(cornerFor(centre, 0, size), offset);
        // The background's corner is added on the way back: 160 + 8 - 52 = 116, which is 108 + 8.
        // The expected value uses add because offset + 8 would overflow in the INT_MAX row.
        QCOMPARE(cornerFor(centre, 8, size), add(offset, 8));
    }

    void halving_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("half");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("7") << 7 << 3;
        QTest::newRow("105") << 105 << 52;
        // Halves round down, and adding 1 before dividing would overflow here.
        QTest::newRow("largest") << INT_MAX << 1073741823;
    }

    void halving()
    {
        QFETCH(int, size);
        QFETCH(int, half);
        // The qualifier is needed because the fetched variable half hides the function.
        QCOMPARE(Positioning::half(size), half);
    }

    void wrappingSums()
    {
        QCOMPARE(add(INT_MAX, 1), INT_MIN);
        QCOMPARE(add(INT_MIN, -1), INT_MAX);
        QCOMPARE(subtract(INT_MIN, 1), INT_MAX);
        QCOMPARE(subtract(INT_MAX, -1), INT_MIN);
        // The true result, 2147483648, does not fit an int and wraps back to INT_MIN.
        QCOMPARE(subtract(0, INT_MIN), INT_MIN);
        QCOMPARE(add(-5, 3), -2);
    }
};

QTEST_APPLESS_MAIN(TestPositioning)
#include "test_positioning.moc"
