/*
 * Checks how a file name leads to an image class: the extension is cut from the name, looked up in
 * a list of formats, and loading a picture by name fails in a defined way when either the format
 * or the file is missing. Most tests fill a TFileFormatsList of their own and so leave the
 * program-wide list alone; one test reads that list, after constructing a StandardFormats.
 * Failures go through expectFailure, which gets the call, the exception's class name and the
 * message.
 */
#include "base/exceptions.h"
#include "imaging/fileformats.h"
#include "imaging/picture.h"
#include "kinds/bitmap.h"
#include "kinds/icon.h"
#include "kinds/metafile.h"
#include "kinds/standardformats.h"
#include "tests/expectfailure.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A class derived from TBitmap, to show that removing a class takes its descendants along.
class TDerivedBitmap : public TBitmap {
    VISTREL_GRAPHIC_CLASS(TDerivedBitmap)
};

VISTREL_DEFINE_GRAPHIC_CLASS(TDerivedBitmap, TBitmap)

} // namespace

class TestFileFormats : public QObject {
    Q_OBJECT

private slots:
    void extension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper case kept") << "photo.PNG" << "PNG";
        QTest::newRow("last dot counts") << "archive.tar.png" << "png";
        QTest::newRow("no dot") << "photo" << "";
        QTest::newRow("trailing dot") << "photo." << "";
        // This dot lies before the last separator; a plain search for the last dot would give
        // "old/photo".
        QTest::newRow("dot only in a folder") << "/pics.old/photo" << "";
        // The backslash has to count as a separator on whatever platform the test runs, or the
        // result would be "old\photo".
        QTest::newRow("dot only in a Windows folder") << "C:\\pics.old\\photo" << "";
        QTest::newRow("drive colon") << "C:photo" << "";
        QTest::newRow("hidden file") << "/home/u/.png" << "png";
    }

    void extension()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QCOMPARE(fileNameExtension(fileName), extension);
    }

    void builtInEntriesComeFirst()
    {
        const StandardFormats formats;
        const TFileFormatsList& list = fileFormats();
        // The first four places are fixed, further entries may follow. The check also guards the
        // indexing below, as QVERIFY leaves the method when it fails.
        QVERIFY(list.entries().size() >= size_t(4));
        const QStringList extensions{"wmf", "emf", "ico", "bmp"};
        const QStringList descriptions{"Metadateien", "Erweiterte Metadateien", "Symbole", "Bitmaps"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list.entries()[size_t(i)].extension, extensions[i]);
            QCOMPARE(list.entries()[size_t(i)].description, descriptions[i]);
        }
        // Addresses are compared, so a class has to be represented by one and the same object
        // everywhere.
        QCOMPARE(list.find("WMF"), &TMetafile::staticClass());
        QCOMPARE(list.find("emf"), &TMetafile::staticClass());
        QCOMPARE(list.find("Ico"), &TIcon::staticClass());
        QCOMPARE(list.find("bmp"), &TBitmap::staticClass());
        QCOMPARE(list.find("tga"), nullptr);
    }

    void laterRegistrationWinsAndStoredLowerCase()
    {
        TFileFormatsList list;
        list.add("bmp", "Bitmaps", TBitmap::staticClass());
        list.add("BMP", "Derived", TDerivedBitmap::staticClass());
        QCOMPARE(list.entries().back().extension, QString("bmp"));
        QCOMPARE(list.find("bmp"), &TDerivedBitmap::staticClass());
        QCOMPARE(list.find("bMp"), &TDerivedBitmap::staticClass());
    }

    void unregisterRemovesDescendants()
    {
        TFileFormatsList list;
        list.add("ico", "Symbole", TIcon::staticClass());
        list.add("bmp", "Bitmaps", TBitmap::staticClass());
        list.add("dib", "Derived", TDerivedBitmap::staticClass());
        // TDerivedBitmap was defined with TBitmap as its parent and goes with it; TIcon is no
        // descendant, so one of three entries stays.
        list.remove(TBitmap::staticClass());
        QCOMPARE(list.find("bmp"), nullptr);
        QCOMPARE(list.find("dib"), nullptr);
        QCOMPARE(list.find("ico"), &TIcon::staticClass());
        QCOMPARE(list.entries().size(), size_t(1));
    }

    void unknownExtensionFailsBeforeOpening_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        // The message keeps the case of the file name, although lookup ignores case.
        QTest::newRow("TGA as written") << "scan.TGA" << "Unbekannte Bilddateierweiterung (.TGA)";
        QTest::newRow("no extension") << "photo" << "Unbekannte Bilddateierweiterung (.)";
        QTest::newRow("dot in folder") << "/pics.old/photo" << "Unbekannte Bilddateierweiterung (.)";
    }

    void unknownExtensionFailsBeforeOpening()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        TPicture picture;
        // None of these files has to exist: opening the file before the lookup would end in
        // EFOpenError instead, as in the test below.
        expectFailure([&] { picture.loadFromFile(fileName, TFileFormatsList()); }, "EInvalidGraphic", message);
        QVERIFY(!picture.graphic());
    }

    void missingFileFailsWithFullPath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.bmp");
        const QString head = "Datei " + QDir::toNativeSeparators(path) + " kann nicht geöffnet werden. ";
        TFileFormatsList list;
        // The extension must be known here, or loading would stop earlier with EInvalidGraphic.
        list.add("bmp", "Bitmaps", TBitmap::staticClass());
        TPicture picture;
        expectFailure([&] { picture.loadFromFile(path, list); }, "EFOpenError", startsWithAndGoesOn(head));
        QVERIFY(!picture.graphic());
    }
};

QTEST_GUILESS_MAIN(TestFileFormats)
#include "test_fileformats.moc"
