#include "exceptions.h"
#include "expectfailure.h"
#include "memorystream.h"
#include "metafile.h"
#include "metafilefixtures.h"

#include <QTest>
#include <QtEndian>

#include <limits>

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
};

QTEST_GUILESS_MAIN(TestMetafile)
#include "test_metafile.moc"
