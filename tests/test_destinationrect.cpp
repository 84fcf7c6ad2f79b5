#include "view/destinationrect.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

constexpr int BackgroundWidthPx = 320;
constexpr int BackgroundHeightPx = 240;

// The oracle for the portable forms: the x87 extended type of this machine, 64-bit significand.
constexpr bool HaveExtended = std::numeric_limits<long double>::digits == 64;

qint64 extendedMul(int value, double ratio)
{
    return qint64(static_cast<long double>(value) * static_cast<long double>(ratio));
}

qint64 extendedDiv(int value, double ratio)
{
    return qint64(static_cast<long double>(value) / static_cast<long double>(ratio));
}

// Compares the exact integer forms with the oracle for one (value, ratio) pair; keeps the first
// disagreement for the failure report.
struct Agreement {
    qint64 checked = 0;
    QString firstMismatch;

    void check(int value, double ratio)
    {
        ++checked;
        if (!firstMismatch.isEmpty())
            return;
        const qint64 mul = extendedMul(value, ratio);
        const qint64 div = extendedDiv(value, ratio);
        const qint64 mulExact = DestinationRect::truncMulExact(value, ratio);
        const qint64 divExact = DestinationRect::truncDivExact(value, ratio);
        if (mulExact != mul)
            firstMismatch = QString("trunc(%1 x %2): extended %3, exact %4")
                                .arg(value)
                                .arg(ratio, 0, 'g', 17)
                                .arg(mul)
                                .arg(mulExact);
        else if (divExact != div)
            firstMismatch = QString("trunc(%1 / %2): extended %3, exact %4")
                                .arg(value)
                                .arg(ratio, 0, 'g', 17)
                                .arg(div)
                                .arg(divExact);
    }
};

// Small, fixed pseudo-random sequence so that a failure can be reproduced.
class Lcg {
public:
    int next(int low, int high)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return low + int((state_ >> 33) % std::uint64_t(high - low + 1));
    }

private:
    std::uint64_t state_ = 0x5eed;
};

constexpr int MaxSidePx = 4000;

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

        QTest::newRow("none, Stretch at start fills the view") << 0 << 0 << true << QList<int>{0, 0, 320, 240};
        QTest::newRow("200 x 100 at its own size, centred") << 200 << 100 << false << QList<int>{60, 70, 260, 170};
        QTest::newRow("320 x 239 one row short") << 320 << 239 << false << QList<int>{0, 0, 320, 239};
        QTest::newRow("320 x 240 exactly") << 320 << 240 << true << QList<int>{0, 0, 320, 240};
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
        QTest::newRow("odd surplus of a larger image") << QSize(400, 300) << QPoint(-147, -97);
    }

    void centreTruncatesTowardZero()
    {
        QFETCH(QSize, image);
        QFETCH(QPoint, topLeft);
        const QRect r = DestinationRect::compute(image.width(), image.height(), 105, 105, {.center = true});
        QCOMPARE(r, QRect(topLeft, image));
    }

    void truncatedProductsAndQuotients_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("ratioWidth"); // the ratio is ratioWidth / ratioHeight as a double
        QTest::addColumn<int>("ratioHeight");
        QTest::addColumn<qint64>("product");  // trunc(value x ratio) with a 64-bit significand
        QTest::addColumn<qint64>("quotient"); // trunc(value / ratio) with a 64-bit significand

        QTest::newRow("240 x 12/320 is 8 (plain double: 9)") << 240 << 12 << 320 << qint64(8) << qint64(6400);
        QTest::newRow("240 x 1/3 is 79 (plain double: 80)") << 240 << 1 << 3 << qint64(79) << qint64(720);
        QTest::newRow("240 x 640/480 is 319 (plain double: 320)") << 240 << 640 << 480 << qint64(319) << qint64(180);
        QTest::newRow("240 / (1/5) is 1199 (plain double: 1200)") << 240 << 1 << 5 << qint64(48) << qint64(1199);
        // The exact quotient lies just below 555721045726; rounded to 64 bits it is that number.
        QTest::newRow("2147483646 / (9/2329) rounds up to a whole number")
            << 2147483646 << 9 << 2329 << qint64(8298562) << qint64(555721045726);
        QTest::newRow("whole results stay whole") << 320 << 640 << 480 << qint64(426) << qint64(240);
        QTest::newRow("0") << 0 << 7 << 3 << qint64(0) << qint64(0);
        QTest::newRow("largest value, ratio 1") << std::numeric_limits<int>::max() << 1 << 1
                                                << qint64(std::numeric_limits<int>::max())
                                                << qint64(std::numeric_limits<int>::max());
        QTest::newRow("largest value, ratio 3/4000")
            << std::numeric_limits<int>::max() << 3 << 4000 << qint64(1610612) << qint64(2863311529333);
    }

    // The forms compute() uses, and the exact integer forms on every platform.
    void truncatedProductsAndQuotients()
    {
        QFETCH(int, value);
        QFETCH(int, ratioWidth);
        QFETCH(int, ratioHeight);
        QFETCH(qint64, product);
        QFETCH(qint64, quotient);
        const double ratio = double(ratioWidth) / double(ratioHeight);
        QCOMPARE(DestinationRect::truncMul(value, ratio), product);
        QCOMPARE(DestinationRect::truncMulExact(value, ratio), product);
        QCOMPARE(DestinationRect::truncDiv(value, ratio), quotient);
        QCOMPARE(DestinationRect::truncDivExact(value, ratio), quotient);
    }

    // The exact integer forms stand in for the extended type on platforms without one; wherever
    // the extended type is at hand as an oracle, they must give its truncated results.
    void exactFormsAgreeWithExtendedPrecision()
    {
        if (!HaveExtended)
            QSKIP("long double has no 64-bit significand on this platform; no oracle to compare against");

        Agreement agreement;

        // Every image ratio of sides up to 400 against the two sides of the screen area.
        for (int w = 1; w <= 400; ++w) {
            for (int h = 1; h <= 400; ++h) {
                const double ratio = double(w) / double(h);
                agreement.check(BackgroundWidthPx, ratio);
                agreement.check(BackgroundHeightPx, ratio);
            }
        }

        // Random sides and values up to 4000.
        Lcg random;
        for (int i = 0; i < 500000; ++i) {
            const double ratio = double(random.next(1, MaxSidePx)) / double(random.next(1, MaxSidePx));
            agreement.check(random.next(0, MaxSidePx), ratio);
        }

        // Results that are whole numbers in exact arithmetic, where the rounding of the ratio
        // decides whether the truncation lands on the number or one below it: value x (w / h)
        // with value a multiple of h, and value / (w / h) with value a multiple of w.
        const QList<int> otherSides{1, 2, 3, 7, 12, 49, 100, 239, 240, 241, 319, 320, 321, 1000, 2999, 3998, 4000};
        for (int side = 1; side <= MaxSidePx; ++side) {
            for (int other : otherSides) {
                for (int value = side; value <= MaxSidePx; value += side) {
                    agreement.check(value, double(other) / double(side));
                    agreement.check(value, double(side) / double(other));
                }
            }
        }

        // Ratios one step either side of a whole number or of a half, and the largest values.
        for (int k = 1; k <= MaxSidePx; ++k) {
            for (double ratio : {double(k), k + 0.5}) {
                for (double near : {std::nextafter(ratio, 0.0), ratio, std::nextafter(ratio, 1e9)}) {
                    for (int value : {0, 1, 2, 3, 240, 320, k, 4000, 65535, 1 << 30, std::numeric_limits<int>::max()}) {
                        agreement.check(value, near);
                        agreement.check(value, 1.0 / near);
                    }
                }
            }
        }

        QVERIFY2(agreement.firstMismatch.isEmpty(), qPrintable(agreement.firstMismatch));
        QVERIFY(agreement.checked > 1000000);
    }
};

QTEST_GUILESS_MAIN(TestDestinationRect)
#include "test_destinationrect.moc"
