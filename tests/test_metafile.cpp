#include "exceptions.h"
#include "expectfailure.h"
#include "memorystream.h"
#include "metafile.h"
#include "metafilefixtures.h"

#include <QTest>
#include <QtEndian>

using namespace MetafileFixtures;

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
        const QByteArray emf = emfFile();
        const QByteArray wmf = wmfFile();

        QTest::newRow("0 bytes") << QByteArray();
        QTest::newRow("EMF of 100 bytes") << emfFile(2540, 1270, 12, false);
        QTest::newRow("EMF signature wrong") << patched32(emf, 40, 0x584D4520);
        QTest::newRow("EMF first record not the header") << patched32(emf, 0, 2);
        QTest::newRow("EMF record running past the end") << patched32(emf, 88 + 4, 48);
        QTest::newRow("EMF record of 6 bytes") << patched32(emf, 88 + 4, 6);
        QTest::newRow("EMF record size not a multiple of 4") << patched32(emf, 88 + 4, 14);
        QTest::newRow("EMF nBytes beyond the file") << patched32(emf, 48, quint32(emf.size() + 4));
        QTest::newRow("EMF last record not EOF") << patched32(emf, emf.size() - 20, 18);
        const quint16 checksum = qFromLittleEndian<quint16>(wmf.constData() + 20);
        QTest::newRow("WMF checksum wrong") << patched16(wmf, 20, quint16(checksum ^ 1));
        QTest::newRow("WMF key wrong") << patched32(wmf, 0, 0x9AC6CDD6);
        QTest::newRow("WMF without placeable header") << wmf.mid(22);
        QByteArray noUnits = patched16(wmf, 14, 0);
        setChecksum(noUnits);
        QTest::newRow("WMF of 0 units per inch") << noUnits;
        QTest::newRow("WMF METAHEADER type 3") << patched16(wmf, 22, 3);
        QTest::newRow("WMF METAHEADER size 8 words") << patched16(wmf, 24, 8);
        QTest::newRow("WMF record running past the end") << patched32(wmf, 40, 100);
        QTest::newRow("WMF record of 2 words") << patched32(wmf, 40, 2);
        QTest::newRow("WMF without end record") << wmf.chopped(6);
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        TMetafile metafile;
        TMemoryStream stream(file);
        expectFailure([&] { metafile.loadFromStream(stream); }, "EInvalidGraphic", "Metadatei ist ungültig");
    }
};

QTEST_GUILESS_MAIN(TestMetafile)
#include "test_metafile.moc"
