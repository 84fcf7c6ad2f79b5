#include "view/extendedprecision.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The two sides of the background view, the values the destination rectangle meets most.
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
        const qint64 mulExact = ExtendedPrecision::truncMulExact(value, ratio);
        const qint64 divExact = ExtendedPrecision::truncDivExact(value, ratio);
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

class TestExtendedPrecision : public QObject {
    Q_OBJECT

private slots:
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

    // The forms the destination rectangle uses, and the exact integer forms on every platform.
    void truncatedProductsAndQuotients()
    {
        QFETCH(int, value);
        QFETCH(int, ratioWidth);
        QFETCH(int, ratioHeight);
        QFETCH(qint64, product);
        QFETCH(qint64, quotient);
        const double ratio = double(ratioWidth) / double(ratioHeight);
        QCOMPARE(ExtendedPrecision::truncMul(value, ratio), product);
        QCOMPARE(ExtendedPrecision::truncMulExact(value, ratio), product);
        QCOMPARE(ExtendedPrecision::truncDiv(value, ratio), quotient);
        QCOMPARE(ExtendedPrecision::truncDivExact(value, ratio), quotient);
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

QTEST_GUILESS_MAIN(TestExtendedPrecision)
#include "test_extendedprecision.moc"
