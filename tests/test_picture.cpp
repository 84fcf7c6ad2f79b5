/*
 * Loads image files into a TPicture and checks which graphic class results, or which exception
 * class and message a bad file raises. Fixtures are encoded in memory, sometimes damaged, and
 * written to a temporary folder. The tests start from a Holder whose picture already contains a
 * bitmap, so they can tell whether a load replaced it and how often a change was reported. The
 * rule under test is that a failed load leaves the old graphic in place and reports nothing.
 */
#include "base/exceptions.h"
#include "imaging/fileformats.h"
#include "imaging/picture.h"
#include "kinds/bitmap.h"
#include "kinds/icon.h"
#include "kinds/jpegimage.h"
#include "kinds/metafile.h"
#include "kinds/pngobject.h"
#include "kinds/standardformats.h"
#include "tests/expectfailure.h"
#include "tests/metafilefixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

namespace {

// Produces a small one-coloured image in the given format through Qt's own writers. A missing
// writer ends the run with qFatal, since a row built on empty bytes would test something else.
QByteArray encoded(const char* format, QSize size = QSize(4, 3))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write a %s fixture", format);
    return bytes;
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT

    // The process-wide registry as the program has it.
    StandardFormats formats;
    // Shared by the tests of this class. Rows may reuse a name such as drawing.wmf, because
    // opening with WriteOnly truncates what an earlier row wrote.
    QTemporaryDir dir;

    // Stores bytes under the temporary folder, creating subfolders if the name has any, and
    // returns the full path. A short write is fatal, so a truncated fixture can't pass for a
    // deliberate one.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A picture that already holds a 5 x 5 bitmap, and counts the changes it reports.
    struct Holder {
        TPicture picture;
        int changes = 0;
        // Not owned: the picture holds the bitmap. Use it just for comparing addresses, because a
        // successful load puts another graphic in its place.
        TGraphic* previous = nullptr;

        Holder()
        {
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->setSize(5, 5);
            // Must come before the move, which leaves the unique_ptr empty.
            previous = bitmap.get();
            picture.setGraphic(std::move(bitmap));
            // Attached after setGraphic, so placing the first bitmap is not counted and changes
            // starts at 0. The lambda keeps this, so a Holder must stay where it was built.
            picture.onChange = [this] { ++changes; };
        }
    };

private slots:
    void loadsByExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        QTest::newRow("photo.PNG") << "photo.PNG" << encoded("png") << "TPNGObject";
        // The part after the last dot selects the format, not "tar".
        QTest::newRow("archive.tar.png") << "archive.tar.png" << encoded("png") << "TPNGObject";
        QTest::newRow("photo.JPEG") << "photo.JPEG" << encoded("jpg") << "TJPEGImage";
        QTest::newRow("photo.jpg") << "photo.jpg" << encoded("jpg") << "TJPEGImage";
        QTest::newRow("sprite.Bmp") << "sprite.Bmp" << encoded("bmp") << "TBitmap";
        QTest::newRow("icon.ico") << "icon.ico" << encoded("ico", QSize(16, 16)) << "TIcon";
        QTest::newRow("wmf listed by no filter entry") << "drawing.wmf" << MetafileFixtures::wmfFile() << "TMetafile";
        // The bytes are EMF under a .wmf name, and the load must still succeed.
        QTest::newRow("content decides: EMF named wmf") << "drawing.wmf" << MetafileFixtures::emfFile() << "TMetafile";
        QTest::newRow("drawing.EMF") << "drawing.EMF" << MetafileFixtures::emfFile() << "TMetafile";
    }

    void loadsByExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        Holder holder;
        holder.picture.loadFromFile(write(fileName, content));
        QVERIFY(holder.picture.graphic());
        QCOMPARE(QString(holder.picture.graphic()->graphicClass().name()), kind);
        // One load reports exactly one change, however many steps it takes inside.
        QCOMPARE(holder.changes, 1);
        QVERIFY(holder.picture.width() > 0 && holder.picture.height() > 0);
    }

    void zeroLengthFiles_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("failureClass");
        QTest::addColumn<QString>("message");
        // An empty failureClass marks a row that must load without an exception.
        QTest::newRow("bmp loads empty") << "bmp" << "" << "";
        QTest::newRow("jpg loads empty") << "jpg" << "" << "";
        QTest::newRow("jpeg loads empty") << "jpeg" << "" << "";
        QTest::newRow("ico") << "ico" << "EReadError" << "Stream-Lesefehler";
        QTest::newRow("wmf") << "wmf" << "EInvalidGraphic" << "Metadatei ist ungültig";
        QTest::newRow("emf") << "emf" << "EInvalidGraphic" << "Metadatei ist ungültig";
        QTest::newRow("png") << "png" << "EPNGInvalidFileHeader"
                             << "The file being readed is not a valid \"Portable Network Graphics\" image because it "
                                "contains an invalid header. This file may be corruped, try obtaining it again.";
    }

    void zeroLengthFiles()
    {
        QFETCH(QString, extension);
        QFETCH(QString, failureClass);
        QFETCH(QString, message);
        Holder holder;
        // Writing no bytes still creates the file, so this tests an existing file of length 0 and
        // not a missing one.
        const QString path = write("empty." + extension, {});
        if (!failureClass.isEmpty()) {
            expectFailure([&] { holder.picture.loadFromFile(path); }, failureClass, message);
            // Compares the pointer, so even an equal copy of the old bitmap would fail.
            QCOMPARE(holder.picture.graphic(), holder.previous);
            return;
        }
        holder.picture.loadFromFile(path);
        // Loading empty still counts as a load: the 5 x 5 bitmap gives way to a graphic of size 0
        // x 0, and one change is reported.
        QVERIFY(holder.picture.graphic() != holder.previous);
        QCOMPARE(holder.picture.width(), 0);
        QCOMPARE(holder.picture.height(), 0);
        QCOMPARE(holder.changes, 1);
    }

    void failuresKeepThePreviousImage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("failureClass");
        QTest::addColumn<QString>("message");
        QByteArray icon = encoded("ico", QSize(16, 16));
        // Byte 2 is the low byte of the type field in an ICO header, where 1 means icon and 2
        // means cursor. The rest of the file stays intact.
        icon[2] = 2;
        QByteArray jpeg = encoded("jpg");
        // Breaks the first byte of the FF D8 marker that opens a JPEG stream.
        jpeg[0] = 'X';
        QByteArray png = encoded("png");
        // Byte 1 of the PNG signature is 'P'.
        png[1] = 'Q';
        // Empty content means that no file is written. The expected error is about the extension
        // and not about opening, so the extension has to be checked first.
        QTest::newRow("unknown extension, never opened") << "scan.TGA" << QByteArray() << "EInvalidGraphic"
                                                         << "Unbekannte Bilddateierweiterung (.TGA)";
        QTest::newRow("no extension") << "photo" << QByteArray() << "EInvalidGraphic"
                                      << "Unbekannte Bilddateierweiterung (.)";
        // The dot belongs to the folder name, so the file counts as having no extension and the
        // message shows a bare dot.
        QTest::newRow("dot only in a folder") << "pics.old/photo" << QByteArray() << "EInvalidGraphic"
                                              << "Unbekannte Bilddateierweiterung (.)";
        // The explicit length keeps the zero bytes, which would otherwise end the string after
        // "BM". Eight bytes are fewer than the 14 of a bitmap file header, hence a read error.
        QTest::newRow("bitmap cut in its header") << "short.bmp" << QByteArray("BM\0\0\0\0\0\0", 8) << "EReadError"
                                                  << "Stream-Lesefehler";
        // 20 bytes cover the 14-byte file header, so this row reaches the signature check and does
        // not fail as a short read.
        QTest::newRow("bitmap without BM") << "fake.bmp" << QByteArray(20, 'x') << "EInvalidGraphic"
                                           << "Bitmap ist ungültig";
        QTest::newRow("icon of type 2") << "cursor.ico" << icon << "EInvalidGraphic" << "Ungültiges Symbol";
        QTest::newRow("metafile of neither kind") << "text.emf" << QByteArray(200, 'x') << "EInvalidGraphic"
                                                  << "Metadatei ist ungültig";
        // The number comes from libjpeg's own enum, so the row follows the library in use and not
        // a fixed literal.
        QTest::newRow("JPEG without its start marker")
            << "broken.jpg" << jpeg << "EJPEG" << QString("JPEG-Fehler #%1").arg(int(JERR_NO_SOI));
        QTest::newRow("PNG with a broken signature")
            << "broken.png" << png << "EPNGInvalidFileHeader"
            << "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an "
               "invalid header. This file may be corruped, try obtaining it again.";
    }

    void failuresKeepThePreviousImage()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, failureClass);
        QFETCH(QString, message);
        // For rows without content the path points to nothing on disk.
        const QString path = content.isEmpty() ? dir.filePath(fileName) : write(fileName, content);
        Holder holder;
        expectFailure([&] { holder.picture.loadFromFile(path); }, failureClass, message);
        QCOMPARE(holder.picture.graphic(), holder.previous);
        QCOMPARE(holder.picture.width(), 5);
        // No change may be reported, not even one that is undone afterwards.
        QCOMPARE(holder.changes, 0);
    }

    void filesTheSystemRefusesToOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeFolder");
        QTest::newRow("missing file") << "missing.png" << false;
        // The path exists here but is a folder, so a check for mere existence would not catch it.
        QTest::newRow("a folder named like an image") << "folder.png" << true;
    }

    void filesTheSystemRefusesToOpen()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeFolder);
        const QString path = dir.filePath(name);
        if (makeFolder)
            QVERIFY(QDir().mkpath(path));
        Holder holder;
        // Just the start of the message is fixed; the text that follows is left open but must be
        // there. The path appears with native separators.
        expectFailure([&] { holder.picture.loadFromFile(path); }, "EFOpenError",
                      startsWithAndGoesOn("Datei " + QDir::toNativeSeparators(path) + " kann nicht geöffnet werden. "));
        QCOMPARE(holder.picture.graphic(), holder.previous);
        QCOMPARE(holder.changes, 0);
    }
};

// Images are handled without any window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestPicture)
#include "test_picture.moc"
