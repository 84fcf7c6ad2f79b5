/*
 * Checks how MetaMapping turns logical drawing coordinates into device pixels. A table of rows
 * feeds one test that sets mode, origins and extents on a fresh mapping, builds the page transform
 * for a given pixel density and compares one mapped point. A second test covers the scale calls,
 * which work on extents already set.
 */
#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/player/metamapping.h"

#include <QTest>

class TestMetaMapping : public QObject {
    Q_OBJECT

private slots:
    void mapsLogicalToDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPointF>("windowOrg");
        QTest::addColumn<QSizeF>("windowExt");
        QTest::addColumn<QPointF>("viewportOrg");
        QTest::addColumn<QSizeF>("viewportExt");
        QTest::addColumn<QPointF>("logical");
        QTest::addColumn<QPointF>("device");
        const int text = Gdi::MmText;
        const int iso = Gdi::MmIsotropic;
        const int aniso = Gdi::MmAnisotropic;
        // The reference device has 4 pixels per millimetre.
        QTest::newRow("text: origins move, extents are ignored")
            << text << QPointF(100, 50) << QSizeF(2, 2) << QPointF(10, 20) << QSizeF(3, 3) << QPointF(101, 52)
            << QPointF(11, 22);
        // x is (1400 - 1000) * 200 / 400 + 5 = 205, and y is (2300 - 2000) * -150 / 300 + 5 =
        // -145.
        QTest::newRow("anisotropic: window onto viewport, y flipped")
            << aniso << QPointF(1000, 2000) << QSizeF(400, 300) << QPointF(5, 5) << QSizeF(200, -150)
            << QPointF(1400, 2300) << QPointF(205, -145);
        // The axes alone would scale by 200 / 100 = 2 and 50 / 100 = 0.5; the smaller serves both,
        // so 100 maps to 50.
        QTest::newRow("isotropic: the smaller scale on both axes")
            << iso << QPointF(0, 0) << QSizeF(100, 100) << QPointF(0, 0) << QSizeF(200, 50) << QPointF(100, 100)
            << QPointF(50, 50);
        QTest::newRow("isotropic: each axis keeps its sign")
            << iso << QPointF(0, 0) << QSizeF(100, 100) << QPointF(0, 0) << QSizeF(200, -50) << QPointF(100, 100)
            << QPointF(50, -50);
        // The whole size is refused, not just its zero width: y comes out as 3 * 2 = 6, where a
        // window height of 5 would give 3 * 2 / 5 = 1.2.
        QTest::newRow("anisotropic: a window extent of 0 is refused")
            << aniso << QPointF(0, 0) << QSizeF(0, 5) << QPointF(0, 0) << QSizeF(2, 2) << QPointF(3, 3)
            << QPointF(6, 6);
        // 100 units are 1 mm, so 4 pixels. The equal extents would give a scale of 1, so the
        // result also shows that they are ignored here.
        QTest::newRow("himetric: 0.01 mm, y upward")
            << int(Gdi::MmHiMetric) << QPointF(0, 0) << QSizeF(9, 9) << QPointF(0, 0) << QSizeF(9, 9)
            << QPointF(100, 100) << QPointF(4, -4);
        QTest::newRow("lometric: 0.1 mm") << int(Gdi::MmLoMetric) << QPointF(0, 0) << QSizeF(9, 9)
                                          << QPointF(0, 0) << QSizeF(9, 9) << QPointF(10, 10) << QPointF(4, -4);
        // 100 units are one inch, 25.4 mm, and 25.4 * 4 = 101.6 pixels.
        QTest::newRow("loenglish: 0.01 inch") << int(Gdi::MmLoEnglish) << QPointF(0, 0) << QSizeF(9, 9)
                                              << QPointF(0, 0) << QSizeF(9, 9) << QPointF(100, 50)
                                              << QPointF(101.6, -50.8);
        QTest::newRow("twips: 1440 to the inch")
            << int(Gdi::MmTwips) << QPointF(0, 0) << QSizeF(9, 9) << QPointF(0, 0) << QSizeF(9, 9)
            << QPointF(1440, 0) << QPointF(101.6, 0);
        // The viewport is twice the window, so a mode that used the extents would map 7 to 14.
        QTest::newRow("mode 9 is refused, text stays")
            << 9 << QPointF(0, 0) << QSizeF(9, 9) << QPointF(0, 0) << QSizeF(18, 18) << QPointF(7, 7) << QPointF(7, 7);
    }

    void mapsLogicalToDevice()
    {
        QFETCH(int, mode);
        QFETCH(QPointF, windowOrg);
        QFETCH(QSizeF, windowExt);
        QFETCH(QPointF, viewportOrg);
        QFETCH(QSizeF, viewportExt);
        QFETCH(QPointF, logical);
        QFETCH(QPointF, device);
        MetaMapping mapping;
        mapping.setMode(mode);
        mapping.setWindowOrg(windowOrg);
        mapping.setWindowExt(windowExt);
        mapping.setViewportOrg(viewportOrg);
        mapping.setViewportExt(viewportExt);
        const QPointF mapped = mapping.pageTransform(QSizeF(4, 4)).map(logical);
        // Values such as 101.6 have no exact binary form, hence the tolerance; a failure prints
        // the point actually mapped.
        QVERIFY2(qAbs(mapped.x() - device.x()) < 1e-9 && qAbs(mapped.y() - device.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(mapped.x()).arg(mapped.y())));
    }

    // The scale records multiply an extent by num / denom on each axis.
    void scaleRecordsMultiplyTheExtents()
    {
        MetaMapping mapping;
        mapping.setMode(Gdi::MmAnisotropic);
        mapping.setWindowExt(QSizeF(100, 100));
        mapping.setViewportExt(QSizeF(100, 100));
        // The arguments are a num and denom for x, then for y: 100 * 2 / 1 = 200 and 100 * 1 / 4 =
        // 25.
        mapping.scaleWindowExt(2, 1, 1, 4);
        mapping.scaleViewportExt(3, 2, 5, 1);
        QCOMPARE(mapping.windowExt(), QSizeF(200, 25));
        QCOMPARE(mapping.viewportExt(), QSizeF(150, 500));
        // x is 40 * 150 / 200 = 30 and y is 3 * 500 / 25 = 60.
        QCOMPARE(mapping.pageTransform(QSizeF(4, 4)).map(QPointF(40, 3)), QPointF(30, 60));
    }
};

QTEST_APPLESS_MAIN(TestMetaMapping)
#include "test_metamapping.moc"
