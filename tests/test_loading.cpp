/*
 * Loads images into a Vistrel window in every way a user can, by the two buttons' file dialog, by
 * command-line arguments and by dropping files, then checks the window's state, its painted pixels
 * and the failure messages it shows. The image files are written once into a temporary folder;
 * each test then gets a fresh window, a fake chooser that answers the dialog and a sink that
 * records messages. A test usually takes a Snapshot, triggers a load, and compares the fields that
 * may change one by one and the rest as a whole. Painting is checked on a grab of the 320 x 240
 * panel.
 */
#include "app/startarguments.h"
#include "app/vistrel.h"
#include "imaging/graphic.h"
#include "kinds/standardformats.h"
#include "kinds/xyzimage.h"
#include "tests/fakechooser.h"
#include "tests/metafilefixtures.h"
#include "tests/recordingsink.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <memory>

#include <jerror.h>

namespace {

const QString BackgroundTitle = "Choose a background Image";
const QString PictureTitle = "Choose Picture to show";

// qRgb sets alpha to 0xFF, as QImage::pixel does for Format_RGB32, so these constants can be
// compared with == against pixels that panelShown returns.
const QRgb Green = qRgb(0, 255, 0);
const QRgb Magenta = qRgb(255, 0, 255);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Yellow = qRgb(255, 255, 0);

// A background that fills its image with green; its bottom-left pixel, the colour a bitmap
// leaves out, occurs nowhere else.
QImage greenBackground(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Green);
    // Were this corner green too, green would be the colour the bitmap leaves out and the whole
    // background would vanish.
    image.setPixel(0, size.height() - 1, qRgb(1, 2, 3));
    return image;
}

// Blue with magenta in a column band and in one row; the bottom-left pixel is key.
QImage keyedPicture(QRgb key)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Blue);
    for (int y = 0; y < image.height(); ++y) {
        // Columns 5 to 7 over 30 rows give 90 magenta pixels. Row 10 adds 40 more, of which 3 are
        // already in the band. The count in keyColourOfAPictureShowsTheBackground depends on these
        // numbers.
        for (int x = 5; x < 8; ++x)
            image.setPixel(x, y, Magenta);
    }
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 10, Magenta);
    // Must come last and lie outside the band and the row. Row 29, column 0 is otherwise blue, so
    // a yellow key occurs exactly once, while a magenta key is shared with the band and the row.
    image.setPixel(0, image.height() - 1, key);
    return image;
}

// A placeable metafile whose box is as large as MetafileFixtures::hugeFrameEmf's frame
// (HugeFrameWidthPx x HugeFrameHeightPx at 96 units per inch), green all over: the rectangle of
// a green brush and no pen reaches past the box on every side.
QByteArray hugeGreenWmf()
{
    using namespace MetafileFixtures;
    WmfBuilder b;
    // The colour is given low word first: 0xFF00 holds red 00 in its low byte and green FF in its
    // high byte, and the next word holds blue. The brush is the first object created, so it is
    // selected by index 0 and the pen below by index 1.
    b.add(0x02FC, {0, 0xFF00, 0x0000, 0}).add(0x012D, {0}); // CREATEBRUSHINDIRECT, SELECTOBJECT
    b.add(0x02FA, {5, 0, 0, 0, 0}).add(0x012D, {1});        // CREATEPENINDIRECT of the null pen
    b.add(0x041B, {HugeFrameHeightPx + 10, HugeFrameWidthPx + 10, -10, -10}); // RECTANGLE b, r, t, l
    return b.file(HugeFrameWidthPx, HugeFrameHeightPx, 96);
}

// The first pixel of image that is not colour, as text, or an empty string.
QString firstPixelNot(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Compares all four channels, alpha included, so image should be in Format_RGB32 as
            // panelShown delivers it. The scan runs row by row, so the text names the topmost
            // wrong pixel and, within that row, the leftmost.
            if (image.pixel(x, y) != colour)
                return QString("pixel %1,%2 is %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16);
        }
    }
    return {};
}

// Right and bottom are exclusive here, computed from the size, because QRect::right() and bottom()
// give the last pixel inside. A rectangle at 60, 70 of 200 x 100 gives 60, 70, 260, 170, and one
// of size zero gives the same point twice.
QList<int> ltrb(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Each channel is judged on its own, so a tolerance of 8 accepts a colour that is off by 8 in red,
// green and blue at once. JPEG pixels need this, since compression does not keep colours exactly.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// What a load must leave alone when it fails or when it is the other view's.
struct Snapshot {
    // The two image pointers are compared by identity, not by content: equality means the very
    // same object is still installed. They are not owned and here only compared or printed, so a
    // snapshot may outlive the images it names.
    const TGraphic* background;
    bool stretch;
    const TGraphic* picture;
    QRect pictureBounds;
    QString x;
    QString y;

    bool operator==(const Snapshot&) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// Snapshot. Qt Test releases the result with delete[], which is why the text is copied by qstrdup.
char* toString(const Snapshot& s)
{
    const QRect& r = s.pictureBounds;
    // The two edit texts go in together through the two-argument arg at the end. That call fills
    // %8 and %9 in one pass, so a text that itself contains a percent sign and a digit is not
    // taken for a place marker.
    return qstrdup(qPrintable(QString("background image %1, Stretch %2, picture image %3 at %4,%5 %6 x %7, texts %8, %9")
                                  .arg(quintptr(s.background), 0, 16)
                                  .arg(s.stretch)
                                  .arg(quintptr(s.picture), 0, 16)
                                  .arg(r.x())
                                  .arg(r.y())
                                  .arg(r.width())
                                  .arg(r.height())
                                  .arg(s.x, s.y)));
}

} // namespace

// Qt Test runs each private slot as a test, once for each row that the slot of the same name with
// _data adds. initTestCase runs once before them all, while init and cleanup surround every row,
// so rows share the files in dir but neither the window nor the recorded messages.
class TestLoading : public QObject {
    Q_OBJECT

    StandardFormats formats;
    // Deletes the folder and all files in it when the test object is destroyed.
    QTemporaryDir dir;

    std::unique_ptr<TVistrel> window;
    std::unique_ptr<RecordingSink> sink;
    FakeChooser chooser;

    // Native separators are used because this path is what the fake dialog hands over and what
    // OpenDialog.FileName and the messages are compared with.
    QString fixture(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    void write(const QString& name, const QImage& image)
    {
        // The suffix selects the writer, so "pic-48x64.jpg" is written as "JPG". Quality 100 keeps
        // the JPEG colours close enough for the tolerance that near is given. A file that cannot
        // be written ends the whole run, since the tests after it would fail for the wrong reason.
        const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
        if (!image.save(dir.filePath(name), format.constData(), 100))
            qFatal("cannot write the fixture %s", qPrintable(name));
    }

    void writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        // A short write counts as a failure too. The file is closed when the object goes out of
        // scope, so it is complete on disk on return.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", qPrintable(name));
    }

    // Confirms file in the dialog of one of the two buttons; the click runs under the failure
    // display as the user's click does.
    void choose(QPushButton* button, const QString& file, int filterIndex = 1)
    {
        // The answer has to be queued before the click, because the click opens the dialog and
        // runs the load before it returns. Callers can therefore check the window straight after
        // choose. A click without a queued answer acts as a cancelled dialog.
        chooser.confirm(fixture(file), filterIndex);
        button->click();
    }
    void chooseBackground(const QString& file, int filterIndex = 1) { choose(window->ChangeBgBtn, file, filterIndex); }
    void choosePicture(const QString& file, int filterIndex = 1) { choose(window->ChangePicBtn, file, filterIndex); }

    QImage panelShown()
    {
        // The window stays hidden until a test asks for pixels, so tests that never call this
        // check the load without any painting. A null image means the window did not appear in
        // time, and callers test for it with isNull.
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return {};
        // The conversion gives every pixel alpha 0xFF whatever format the grab has, which makes
        // exact comparison with the colour constants possible.
        return window->GrpPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Where a file named in a row goes: "DIR/" stands for the fixtures' folder.
    QString inFixtures(const QString& text) const
    {
        // Keeps forward slashes, unlike fixture. It runs while a test executes rather than in the
        // data tables, so the rows can stay free of the temporary path.
        return QString(text).replace("DIR/", dir.path() + "/");
    }

    // What a load of pic-60x40.bmp changes, as the dialogs load it: the background (shown at its
    // own size) or the picture (60 x 40, centred, the edits "160" and "120"); nothing else.
    void checkLoadedInto(const QString& view, Snapshot before)
    {
        // The fields that the load is expected to change are checked first and then set back to
        // their old values, so the final comparison catches a change in any other field. With a
        // view that is neither name nothing is set back, and the whole snapshot has to be equal. A
        // failed check returns only from this helper, not from the calling test.
        Snapshot after = snapshot();
        if (view == "background") {
            QVERIFY(after.background != before.background);
            QCOMPARE(QSize(window->Background->picture().width(), window->Background->picture().height()), QSize(60, 40));
            QCOMPARE(after.stretch, false);
            after.background = before.background;
            after.stretch = before.stretch;
        } else if (view == "picture") {
            QVERIFY(after.picture != before.picture);
            QCOMPARE(after.pictureBounds, QRect(130, 100, 60, 40));
            QCOMPARE(after.x, QString("160"));
            QCOMPARE(after.y, QString("120"));
            after.picture = before.picture;
            after.pictureBounds = before.pictureBounds;
            after.x = before.x;
            after.y = before.y;
        }
        QCOMPARE(after, before);
    }

    void checkFailures(const QStringList& expected)
    {
        // The count is compared first, and a mismatch returns here, so the indexing below stays in
        // range. Order matters: message i must begin with expected[i]. Only the beginning is
        // compared, because a message can go on with a reason that depends on the system.
        QCOMPARE(sink->shown.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY2(!sink->shown[i].lastResort, "shown by the failure display");
            QVERIFY2(sink->shown[i].text.startsWith(inFixtures(expected[i])), qPrintable(sink->shown[i].text));
        }
    }

    Snapshot snapshot() const
    {
        return {window->Background->picture().graphic(), window->Background->stretch(), window->Picture->picture().graphic(),
                window->Picture->geometry(), window->XEdit->text(), window->YEdit->text()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (QSize size : {QSize(200, 100), QSize(400, 100), QSize(320, 240), QSize(640, 480), QSize(319, 480)})
            write(QString("bg-%1x%2.bmp").arg(size.width()).arg(size.height()), greenBackground(size));
        // scaled ignores the aspect ratio by default, so the 40 x 30 drawing becomes exactly the
        // size in the file name. The tests derive their expected positions from these sizes.
        write("pic-100x50.bmp", keyedPicture(Magenta).scaled(100, 50));
        write("pic-101x51.png", keyedPicture(Magenta).scaled(101, 51));
        write("pic-48x64.jpg", keyedPicture(Magenta).scaled(48, 64));
        write("pic-60x40.bmp", keyedPicture(Magenta).scaled(60, 40));
        write("keyed-magenta.bmp", keyedPicture(Magenta));
        write("keyed-yellow.bmp", keyedPicture(Yellow));
        TXYZImage xyz;
        xyz.setImage(keyedPicture(Magenta));
        // The program's own class writes this file, so the XYZ row covers saving as well as
        // loading of the same drawing that the bitmap row uses.
        xyz.saveToFile(dir.filePath("keyed-magenta.xyz"));

        QImage blue(40, 30, QImage::Format_RGB32);
        blue.fill(Blue);
        write("blue.jpg", blue);
        write("blue.png", blue);
        QImage halfRed(40, 30, QImage::Format_ARGB32);
        halfRed.fill(QColor(255, 0, 0, 128));
        write("half-red.png", halfRed);
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        write("red-32.ico", red);

        // A JPEG whose header reads but whose pixel data ends half-way.
        QFile jpg(dir.filePath("blue.jpg"));
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        const QByteArray whole = jpg.readAll();
        // FF DA is the marker that starts the scan. indexOf gives -1 when it is absent, which the
        // check below turns into a failure before the position is used.
        const qsizetype scan = whole.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        // The two bytes after the marker hold the length of the scan header, high byte first, and
        // count themselves. With 00 0C the pixel data begins 14 bytes after the marker's start.
        // The casts to uchar are needed because char may be signed, and a byte above 0x7F would
        // otherwise turn the sum negative.
        const qsizetype pixels = scan + 2 + ((uchar(whole[scan + 2]) << 8) | uchar(whole[scan + 3]));
        // The midpoint between the start of the pixel data and the end of the file keeps every
        // header whole and drops the second half of the compressed pixels.
        writeBytes("cut.jpg", whole.left((pixels + whole.size()) / 2));

        writeBytes("huge-frame.emf", MetafileFixtures::hugeFrameEmf());
        writeBytes("huge-green.wmf", hugeGreenWmf());
        writeBytes("empty.bmp", {});
        writeBytes("empty.jpg", {});
        TXYZImage noColumns;
        // Zero columns with five rows: an image that has a height and a full palette but no pixel.
        noColumns.setEmptyImage(0, 5, QList<QRgb>(256, qRgb(0, 0, 0)));
        noColumns.saveToFile(dir.filePath("0x5.xyz"));
        // The extension alone makes this load fail, so the content plays no part in the expected
        // message.
        writeBytes("scan.TGA", "not looked at");
        // A PNG whose header chunk no longer matches its CRC.
        QFile png(dir.filePath("blue.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        QByteArray corrupt = png.readAll();
        // The 8-byte signature, the chunk length and the chunk type take 16 bytes, and the width
        // follows as four bytes, high byte first. Flipping the lowest bit turns the width from 40
        // into 41, while the stored checksum still belongs to 40.
        corrupt[16 + 3] = char(corrupt[16 + 3] ^ 0x01); // the low byte of the width in IHDR
        writeBytes("corrupt.png", corrupt);
    }

    void init()
    {
        // The sink is made before the window and, in cleanup, released after it, so its lifetime
        // encloses the window's and it can record whatever the window reports from start to end.
        sink = std::make_unique<RecordingSink>();
        window = std::make_unique<TVistrel>();
        // The chooser is a member and lives through all tests. An answer left over from a test
        // that stopped early would otherwise confirm a dialog in the next one.
        chooser.answers.clear();
        chooser.shown.clear();
        window->OpenDialog.setChooser(&chooser);
    }

    void cleanup()
    {
        // The window goes first, while the sink that records its messages still exists.
        window.reset();
        sink.reset();
    }

    // The rows bracket the rule: Stretch comes on when the image is at least as wide and at least
    // as high as the 320 x 240 view, and goes off when either side is smaller. Without Stretch the
    // image is centred, and shrunk in proportion if it does not fit.
    void stretchRule_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QList<int>>("drawnAt"); // left, top, right, bottom

        QTest::newRow("200 x 100 fits") << "bg-200x100.bmp" << false << QList<int>{60, 70, 260, 170};
        // Scaled by 320/400 to 320 x 80, which leaves (240 - 80) / 2 = 80 rows above it.
        QTest::newRow("400 x 100 too low") << "bg-400x100.bmp" << false << QList<int>{0, 80, 320, 160};
        QTest::newRow("320 x 240 exactly") << "bg-320x240.bmp" << true << QList<int>{0, 0, 320, 240};
        QTest::newRow("640 x 480") << "bg-640x480.bmp" << true << QList<int>{0, 0, 320, 240};
        // The height halves to 240 and the width to 159.5, cut to 159. The left edge is (320 -
        // 159) / 2 = 80 after truncation, and the right edge is 80 + 159 = 239.
        QTest::newRow("319 x 480 one column narrow") << "bg-319x480.bmp" << false << QList<int>{80, 0, 239, 240};
        // An image without size is drawn as an empty rectangle at the centre of the view.
        QTest::newRow("zero-length bitmap") << "empty.bmp" << false << QList<int>{160, 120, 160, 120};
    }

    void stretchRule()
    {
        QFETCH(QString, file);
        QFETCH(bool, stretch);
        QFETCH(QList<int>, drawnAt);
        // Stretch is on at start; a rule that leaves it as it is must not pass the rows that
        // set it.
        if (stretch) {
            chooseBackground("bg-200x100.bmp");
            QVERIFY(!window->Background->stretch());
        }
        chooseBackground(file);
        QCOMPARE(sink->texts(), QStringList());
        QCOMPARE(window->Background->stretch(), stretch);
        QCOMPARE(ltrb(window->Background->destRect()), drawnAt);
        // The view itself keeps covering the whole panel. Only the rectangle drawn inside it
        // follows the image.
        QCOMPARE(window->Background->geometry(), QRect(0, 0, 320, 240));
        // The picture without an image keeps its start size until something moves it.
        QCOMPARE(window->Picture->geometry(), QRect(108, 68, 105, 105));
    }

    void backgroundNeverMovesThePicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("stretched background") << "bg-640x480.bmp";
        QTest::newRow("background at its own size") << "bg-200x100.bmp";
        QTest::newRow("zero-length background") << "empty.bmp";
    }

    void backgroundNeverMovesThePicture()
    {
        QFETCH(QString, file);
        choosePicture("pic-100x50.bmp");
        window->Picture->setLeft(3);
        window->Picture->setTop(4);
        window->XEdit->setText("7");
        window->YEdit->setText("9");
        // Taken after all four writes, because the edits move the picture as well: in droppedFile,
        // 62 and 59 put a 100 x 50 picture at 12, 34. The state is far from the centre, so a
        // background load that centred the picture would show up.
        const Snapshot before = snapshot();
        chooseBackground(file);
        QCOMPARE(sink->texts(), QStringList());
        Snapshot after = snapshot();
        QVERIFY(after.background != before.background);
        // The new image and Stretch belong to the background, so they are set back. What remains
        // to compare is the picture's image, its bounds and the two edit texts.
        after.background = before.background;
        after.stretch = before.stretch;
        QCOMPARE(after, before);
    }

    // The corner is the panel's centre minus half the picture's size, each half truncated: for 101
    // x 51 that is 160 - 50 = 110 and 120 - 25 = 95, the same corner as for 100 x 50. The edits
    // show the centre, 160 and 120, whatever the size.
    void pictureGoesToTheMiddle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("bounds");

        QTest::newRow("100 x 50 bitmap") << "pic-100x50.bmp" << QRect(110, 95, 100, 50);
        QTest::newRow("101 x 51 PNG, halves truncated") << "pic-101x51.png" << QRect(110, 95, 101, 51);
        QTest::newRow("48 x 64 JPEG") << "pic-48x64.jpg" << QRect(136, 88, 48, 64);
    }

    void pictureGoesToTheMiddle()
    {
        QFETCH(QString, file);
        QFETCH(QRect, bounds);
        choosePicture(file);
        QCOMPARE(sink->texts(), QStringList());
        QCOMPARE(window->Picture->geometry(), bounds);
        QCOMPARE(window->XEdit->text(), QString("160"));
        QCOMPARE(window->YEdit->text(), QString("120"));
    }

    void pictureMovedElsewhereComesBackToTheMiddle()
    {
        choosePicture("pic-100x50.bmp");
        // The position and the texts below agree with each other: -30 + 50 = 20 and 200 + 25 = 225
        // for the 100 x 50 picture. The next picture has another size, so its corner must come
        // from its own 60 x 40 and not from the old one.
        window->Picture->setLeft(-30);
        window->Picture->setTop(200);
        window->XEdit->setText("20");
        window->YEdit->setText("225");
        choosePicture("pic-60x40.bmp");
        QCOMPARE(sink->texts(), QStringList());
        QCOMPARE(window->Picture->geometry(), QRect(130, 100, 60, 40));
        QCOMPARE(window->XEdit->text(), QString("160"));
        QCOMPARE(window->YEdit->text(), QString("120"));
    }

    // The load writes XEdit before YEdit: the run that "160" starts still reads the text of
    // YEdit that does not convert and reports it; the write of "120" then centres the picture.
    void pictureLoadedWhileYEditDoesNotConvert()
    {
        window->XEdit->setText("20");
        window->YEdit->setText("1-");
        // Drops whatever the two setText calls have already reported, so that the list compared
        // below holds only the messages of the load itself.
        sink->shown.clear();
        choosePicture("pic-100x50.bmp");
        QCOMPARE(sink->texts(), QStringList{QString::fromUtf8("'1-' ist kein gültiger Integerwert.")});
        QCOMPARE(window->Picture->geometry(), QRect(110, 95, 100, 50));
        QCOMPARE(window->XEdit->text(), QString("160"));
        QCOMPARE(window->YEdit->text(), QString("120"));
    }

    void emptyPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("imageSize");
        QTest::newRow("zero-length bmp") << "empty.bmp" << QSize(0, 0);
        QTest::newRow("zero-length jpg") << "empty.jpg" << QSize(0, 0);
        // This row shows that the view shrinks to 0 x 0 even when the image reports a height of 5.
        QTest::newRow("xyz of 0 x 5") << "0x5.xyz" << QSize(0, 5);
    }

    void emptyPicture()
    {
        QFETCH(QString, file);
        QFETCH(QSize, imageSize);
        choosePicture(file);
        QCOMPARE(sink->texts(), QStringList());
        const TGraphic* graphic = window->Picture->picture().graphic();
        // A file without content still installs an image object, so this load differs from a
        // failed one, which leaves the old image in place.
        QVERIFY(graphic);
        QCOMPARE(QSize(graphic->width(), graphic->height()), imageSize);
        // The left uses the start width 105, setting it shrinks the view to 0 x 0, and the top
        // then uses height 0.
        QCOMPARE(window->Picture->geometry(), QRect(108, 120, 0, 0));
        QCOMPARE(window->XEdit->text(), QString("160"));
        QCOMPARE(window->YEdit->text(), QString("120"));
    }

    void cancelChangesOnlyTheTitle_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("title");
        QTest::newRow("Change Background...") << true << BackgroundTitle;
        QTest::newRow("Change Picture...") << false << PictureTitle;
    }

    void cancelChangesOnlyTheTitle()
    {
        QFETCH(bool, background);
        QFETCH(QString, title);
        // Both loads are confirmed on entry 2 rather than the first one, so a cancelled dialog
        // that reset FilterIndex to 1 would be noticed.
        chooseBackground("bg-200x100.bmp", 2);
        choosePicture("pic-100x50.bmp", 2);
        window->Picture->setLeft(3);
        window->Picture->setTop(4);
        window->XEdit->setText("7");
        window->YEdit->setText("9");
        // A value that neither button uses, so the title found after the click must have been set
        // by that click.
        window->OpenDialog.Title = "before";
        const Snapshot before = snapshot();
        const QString fileName = window->OpenDialog.FileName;

        (background ? window->ChangeBgBtn : window->ChangePicBtn)->click();

        // Two confirmed dialogs and the cancelled one. The chooser records a dialog whether or not
        // it has an answer for it.
        QCOMPARE(chooser.shown.size(), 3);
        QCOMPARE(chooser.shown.last().title, title);
        QCOMPARE(window->OpenDialog.Title, title);
        QCOMPARE(window->OpenDialog.FileName, fileName);
        QCOMPARE(window->OpenDialog.FilterIndex, 2);
        QCOMPARE(snapshot(), before);
        QCOMPARE(sink->texts(), QStringList());
    }

    // Both buttons share one OpenDialog, so the file, folder and filter entry confirmed through
    // one button are what the other button's dialog opens with. Only the title differs between
    // them.
    void dialogRemembersTheOtherButtonsChoice_data()
    {
        QTest::addColumn<bool>("pictureFirst");
        QTest::addColumn<int>("entryBefore"); // FilterIndex when the first dialog opens
        QTest::addColumn<int>("entry");       // the entry on which the first choice is confirmed
        QTest::newRow("picture on entry 2, then background") << true << 1 << 2;
        QTest::newRow("background on entry 2, then picture") << false << 1 << 2;
        QTest::newRow("background back on entry 1, then picture") << false << 2 << 1;
    }

    void dialogRemembersTheOtherButtonsChoice()
    {
        QFETCH(bool, pictureFirst);
        QFETCH(int, entryBefore);
        QFETCH(int, entry);
        const QString file = pictureFirst ? "pic-100x50.bmp" : "bg-200x100.bmp";
        // Each row starts on an entry other than the one it confirms, so the second dialog can
        // only show the confirmed entry if it was really carried over.
        window->OpenDialog.FilterIndex = entryBefore;
        choose(pictureFirst ? window->ChangePicBtn : window->ChangeBgBtn, file, entry);
        (pictureFirst ? window->ChangeBgBtn : window->ChangePicBtn)->click();

        QCOMPARE(chooser.shown.size(), 2);
        // The references into the list are taken after both clicks, so no later entry can move the
        // elements they point to. The second click has no queued answer and is cancelled, but the
        // state it opened with is recorded.
        const FakeChooser::Shown& first = chooser.shown.first();
        QCOMPARE(first.title, pictureFirst ? PictureTitle : BackgroundTitle);
        QCOMPARE(first.fileName, QString());
        QCOMPARE(first.folder, QString());
        QCOMPARE(first.filterIndex, entryBefore);
        const FakeChooser::Shown& second = chooser.shown.last();
        QCOMPARE(second.title, pictureFirst ? BackgroundTitle : PictureTitle);
        QCOMPARE(second.fileName, fixture(file));
        QVERIFY(QFileInfo(second.fileName).isAbsolute());
        QCOMPARE(second.folder, QDir::toNativeSeparators(dir.path()));
        QCOMPARE(second.filterIndex, entry);
    }

    // Every kind of failure is tried through both buttons. The rows differ in where loading stops:
    // at the extension, at opening the file, or while its content is read.
    void failedLoadLeavesEverything_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // %1: the file's full path

        const QString unknown = "Unbekannte Bilddateierweiterung (.TGA)";
        // Ends in a blank because a reason from the system follows, which the test does not
        // compare.
        const QString missing = "Datei %1 kann nicht geöffnet werden. ";
        const QString crc = "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces "
                            "of data (crc error)";
        QTest::newRow("background, unknown extension") << true << "scan.TGA" << unknown;
        QTest::newRow("background, missing file") << true << "missing.png" << missing;
        QTest::newRow("background, corrupt PNG") << true << "corrupt.png" << crc;
        QTest::newRow("picture, unknown extension") << false << "scan.TGA" << unknown;
        QTest::newRow("picture, missing file") << false << "missing.png" << missing;
        QTest::newRow("picture, corrupt PNG") << false << "corrupt.png" << crc;
    }

    void failedLoadLeavesEverything()
    {
        QFETCH(bool, background);
        QFETCH(QString, file);
        QFETCH(QString, message);
        chooseBackground("bg-200x100.bmp");
        choosePicture("pic-100x50.bmp");
        window->Picture->setLeft(12);
        window->Picture->setTop(34);
        // 62 and 59 are the centre of a 100 x 50 picture at 12, 34, so the view and the edits
        // agree before the failing load.
        window->XEdit->setText("62");
        window->YEdit->setText("59");
        const Snapshot before = snapshot();
        QCOMPARE(sink->texts(), QStringList());

        choose(background ? window->ChangeBgBtn : window->ChangePicBtn, file, 2);

        // The image pointers are part of the snapshot, so the old images have to be still
        // installed, not loaded again.
        QCOMPARE(snapshot(), before);
        QCOMPARE(sink->shown.size(), 1);
        const QString expected = message.contains("%1") ? message.arg(fixture(file)) : message;
        QVERIFY2(sink->shown.first().text.startsWith(expected), qPrintable(sink->shown.first().text));
        // Messages without a path have no system-dependent ending, so they must match in full.
        if (!message.contains("%1"))
            QCOMPARE(sink->shown.first().text, expected);
        // The dialog has taken the choice all the same.
        QCOMPARE(window->OpenDialog.FileName, fixture(file));
        QCOMPARE(window->OpenDialog.FilterIndex, 2);
    }

    void keyColourOfAPictureShowsTheBackground_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRgb>("key");
        QTest::newRow("magenta bottom-left, magenta elsewhere too") << "keyed-magenta.bmp" << Magenta;
        QTest::newRow("bottom-left colour found nowhere else") << "keyed-yellow.bmp" << Yellow;
        QTest::newRow("XYZ, magenta bottom-left, magenta elsewhere too") << "keyed-magenta.xyz" << Magenta;
    }

    void keyColourOfAPictureShowsTheBackground()
    {
        QFETCH(QString, file);
        QFETCH(QRgb, key);
        // This background fills the panel exactly and is drawn without scaling. Its one pixel of
        // another colour sits at 0, 239, outside the picture's 140 to 179 and 105 to 134, so
        // whatever shows through the picture has to be green.
        chooseBackground("bg-320x240.bmp");
        choosePicture(file);
        QCOMPARE(window->Picture->geometry(), QRect(140, 105, 40, 30));
        const QImage shown = panelShown();
        QVERIFY(!shown.isNull());
        const QImage source = keyedPicture(key);
        int leftOut = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                // Every pixel of the key colour is left out, not just the corner one. With the
                // yellow key the magenta band and row must therefore still be painted.
                const QRgb wanted = source.pixel(x, y) == key ? Green : source.pixel(x, y);
                leftOut += source.pixel(x, y) == key;
                if (shown.pixel(140 + x, 105 + y) != wanted)
                    QFAIL(qPrintable(QString("picture pixel %1,%2 shows %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(140 + x, 105 + y), 8, 16)
                                         .arg(wanted, 8, 16)));
            }
        }
        // For magenta this is 90 in the band, 37 more in the row and the corner, 128 in all; for
        // yellow it is the corner alone. The count guards the loop against a drawing in which no
        // pixel has the key colour.
        QCOMPARE(leftOut, key == Magenta ? 3 * 30 + 40 - 3 + 1 : 1);
        QCOMPARE(shown.pixel(139, 105), Green);
    }

    void opaquePictureCoversTheBackground_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("JPEG") << "blue.jpg";
        QTest::newRow("PNG without transparency data") << "blue.png";
    }

    void opaquePictureCoversTheBackground()
    {
        QFETCH(QString, file);
        chooseBackground("bg-320x240.bmp");
        choosePicture(file);
        QCOMPARE(window->Picture->geometry(), QRect(140, 105, 40, 30));
        const QImage shown = panelShown();
        QVERIFY(!shown.isNull());
        // Covers the 40 x 30 pixels from 140, 105 on. The bottom-left pixel has the same blue as
        // the rest, so if these formats left out a key colour as bitmaps do, the whole picture
        // would turn green.
        for (int y = 105; y < 135; ++y) {
            for (int x = 140; x < 180; ++x) {
                if (!near(shown.pixel(x, y), Blue, 8))
                    QFAIL(qPrintable(QString("panel pixel %1,%2 shows %3").arg(x).arg(y).arg(shown.pixel(x, y), 8, 16)));
            }
        }
        // The first column to the right of the picture, 140 + 40, shows the background again.
        QCOMPARE(shown.pixel(180, 105), Green);
    }

    void brokenJpegPixelsFailOnceWhenFirstPainted_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("as the background") << true;
        QTest::newRow("as the picture") << false;
    }

    void brokenJpegPixelsFailOnceWhenFirstPainted()
    {
        QFETCH(bool, background);
        chooseBackground("bg-200x100.bmp");
        choose(background ? window->ChangeBgBtn : window->ChangePicBtn, "cut.jpg");
        // The load reads only the header: the handler runs to its end.
        QCOMPARE(sink->texts(), QStringList());
        if (background)
            QVERIFY(!window->Background->stretch());
        else
            QCOMPARE(window->Picture->geometry(), QRect(140, 105, 40, 30));

        QVERIFY(!panelShown().isNull());
        // The number is taken from the message codes in jerror.h, so the expected text follows the
        // JPEG library the test is built with.
        const QString failure = QString("JPEG-Fehler #%1.").arg(int(JWRN_JPEG_EOF));
        // Waits and compares repeatedly, since the message raised by painting may be shown only
        // after the event loop has run.
        QTRY_COMPARE(sink->texts(), QStringList{failure});

        // Moving the picture and painting twice more gives the broken image further chances to be
        // decoded. Events are then processed so that a second message still waiting would be
        // counted as well.
        window->Picture->setLeft(0);
        window->GrpPanel->repaint();
        QVERIFY(!panelShown().isNull());
        QCoreApplication::processEvents();
        QCOMPARE(sink->texts(), QStringList{failure});
    }

    void pngAlphaIsBlendedOverTheBackground()
    {
        chooseBackground("bg-320x240.bmp");
        choosePicture("half-red.png");
        const QImage shown = panelShown();
        QVERIFY(!shown.isNull());
        // The first pixel, the centre and the last pixel of the 40 x 30 picture. Alpha 128 of 255
        // over green gives about red 128 and green 127 with no blue, and the limits leave room for
        // rounding.
        for (QPoint p : {QPoint(140, 105), QPoint(160, 120), QPoint(179, 134)}) {
            const QRgb c = shown.pixel(p);
            QVERIFY2(qRed(c) > 100 && qRed(c) < 160 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 8,
                     qPrintable(QString::number(c, 16)));
        }
    }

    void iconBackgroundIsDrawnAtItsOwnSizeCentred()
    {
        chooseBackground("red-32.ico");
        QCOMPARE(sink->texts(), QStringList());
        QVERIFY(!window->Background->stretch());
        // (320 - 32) / 2 = 144 and (240 - 32) / 2 = 104, so the icon ends before 176 and 136. The
        // pixels below test both of its corners and one neighbour beyond each of the four sides.
        QCOMPARE(ltrb(window->Background->destRect()), (QList<int>{144, 104, 176, 136}));
        const QImage shown = panelShown();
        QVERIFY(!shown.isNull());
        const QRgb red = qRgb(255, 0, 0);
        const QRgb black = qRgb(0, 0, 0);
        QCOMPARE(shown.pixel(144, 104), red);
        QCOMPARE(shown.pixel(175, 135), red);
        QCOMPARE(shown.pixel(143, 104), black);
        QCOMPARE(shown.pixel(144, 103), black);
        QCOMPARE(shown.pixel(176, 135), black);
        QCOMPARE(shown.pixel(175, 136), black);
    }

    void metafileFrameLargerThanAnyImage()
    {
        using namespace MetafileFixtures;
        const QRgb black = qRgb(0, 0, 0);
        const QRgb red = qRgb(255, 0, 0);
        chooseBackground("huge-frame.emf");
        QCOMPARE(sink->texts(), QStringList());
        QVERIFY(window->Background->stretch());
        // Stretch keeps the frame's proportions: the height fills 240, the width comes to 185, and
        // (320 - 185) / 2 truncates to 67. Column 252 is the first one to the right of the drawing
        // and must be black, as must column 66.
        QCOMPARE(ltrb(window->Background->destRect()), (QList<int>{67, 0, 252, 240}));
        QImage shown = panelShown();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.pixel(67, 0), Blue);
        QCOMPARE(shown.pixel(250, 238), Blue);
        QCOMPARE(shown.pixel(66, 120), black);
        QCOMPARE(shown.pixel(252, 120), black);

        // The picture takes the frame's size; its cache holds no more than the panel grown by
        // itself on every side, and shows the part of the drawing that the panel shows.
        choosePicture("huge-frame.emf");
        QCOMPARE(sink->texts(), QStringList());
        // Both coordinates are negative because the frame is far larger than the panel. A point p
        // of the picture appears at corner + p in the panel, so translating by -corner turns panel
        // coordinates into picture coordinates.
        const QPoint corner(160 - HugeFrameWidthPx / 2, 120 - HugeFrameHeightPx / 2);
        QCOMPARE(window->Picture->geometry(), QRect(corner, QSize(HugeFrameWidthPx, HugeFrameHeightPx)));
        shown = panelShown();
        QCOMPARE(shown.pixel(160, 120), red);
        QCOMPARE(shown.pixel(140, 120), Blue);
        QCOMPARE(shown.pixel(0, 0), Blue);
        QCOMPARE(shown.pixel(319, 239), Blue);
        // The panel grown by its own size covers -320 to 640 across and -240 to 480 down, 960 x
        // 720 pixels. The two checks below hold the cache between this upper limit and the part
        // that the panel shows.
        const QRect bound = window->GrpPanel->rect().adjusted(-320, -240, 320, 240).translated(-corner);
        QVERIFY(bound.contains(window->Picture->cachedRect()));
        QVERIFY(window->Picture->cachedRect().contains(window->GrpPanel->rect().translated(-corner)));

        // Dragged far, the part now in the panel is drawn; dragged back, the square again.
        window->Picture->setLeft(corner.x() - 3000);
        QCOMPARE(panelShown().pixel(160, 120), Blue);
        // Moving the picture 3000 px to the left puts the panel 3000 px further right in picture
        // coordinates, so the cache has to have been built anew around that part.
        QVERIFY(window->Picture->cachedRect().contains(window->GrpPanel->rect().translated(-corner + QPoint(3000, 0))));
        window->Picture->setLeft(corner.x());
        QCOMPARE(panelShown().pixel(160, 120), red);
    }

    // Both distances lie between 320 and 640. A cache covering panel columns -320 to 640 ends up
    // at -820 to 140 after a move of 500 to the left, so columns 140 to 319 would have nothing to
    // show unless the cache is renewed.
    void hugeMetafileMovedWithinItsCacheReachPaintsThePanelWhole_data()
    {
        QTest::addColumn<int>("dx");
        QTest::newRow("500 px left") << -500;
        QTest::newRow("500 px right") << 500;
    }

    // A picture of a metafile's frame far larger than the panel, moved by more than the cache
    // reaches beside the panel (320 px) but less than twice that: the cache still overlaps what
    // the panel shows, yet every pixel of the panel is the drawing's, no strip left black.
    void hugeMetafileMovedWithinItsCacheReachPaintsThePanelWhole()
    {
        using namespace MetafileFixtures;
        QFETCH(int, dx);
        choosePicture("huge-green.wmf");
        QCOMPARE(sink->texts(), QStringList());
        const QPoint corner(160 - HugeFrameWidthPx / 2, 120 - HugeFrameHeightPx / 2);
        QCOMPARE(window->Picture->geometry(), QRect(corner, QSize(HugeFrameWidthPx, HugeFrameHeightPx)));
        // The unmoved picture is checked first, so a failure after the move can be put down to the
        // move and not to the drawing. The drawing is a single colour, which lets every pixel of
        // the panel be checked.
        QString wrong = firstPixelNot(panelShown(), Green);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        window->Picture->setLeft(corner.x() + dx);
        wrong = firstPixelNot(panelShown(), Green);
        QVERIFY2(wrong.isEmpty(), qPrintable("moved: " + wrong));
    }

    // The program's arguments, read as main reads them, and the files opened in a new window:
    // each as its button's dialog loads it, a failure shown by the failure display (never the
    // last-resort box) and the other file loaded all the same.
    void filesNamedOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("background"); // the background's size, invalid for none
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QRect>("pictureBounds");
        QTest::addColumn<QStringList>("failures"); // each the start of a message shown

        // The bounds the picture view has at start, which stay as they are as long as no picture
        // is loaded.
        const QRect untouched(108, 68, 105, 105);
        const QString missing = QString::fromUtf8("Datei DIR/missing.png kann nicht geöffnet werden. ");
        QTest::newRow("no arguments") << QStringList{} << QSize() << true << untouched << QStringList{};
        QTest::newRow("a picture") << QStringList{"DIR/pic-100x50.bmp"} << QSize() << true << QRect(110, 95, 100, 50)
                                   << QStringList{};
        QTest::newRow("a background that fits and a picture")
            << QStringList{"--background", "DIR/bg-200x100.bmp", "DIR/pic-60x40.bmp"} << QSize(200, 100) << false
            << QRect(130, 100, 60, 40) << QStringList{};
        // The option may follow the picture and may be joined to its value by an equals sign.
        // Neither changes which file goes where.
        QTest::newRow("the picture first, a background too low as --background=")
            << QStringList{"DIR/pic-48x64.jpg", "--background=DIR/bg-400x100.bmp"} << QSize(400, 100) << false
            << QRect(136, 88, 48, 64) << QStringList{};
        QTest::newRow("a background that fills, alone")
            << QStringList{"--background", "DIR/bg-640x480.bmp"} << QSize(640, 480) << true << untouched << QStringList{};
        QTest::newRow("several pictures: the first")
            << QStringList{"DIR/pic-60x40.bmp", "DIR/pic-100x50.bmp"} << QSize() << true << QRect(130, 100, 60, 40)
            << QStringList{};
        QTest::newRow("a missing picture") << QStringList{"DIR/missing.png"} << QSize() << true << untouched
                                           << QStringList{missing};
        QTest::newRow("a background of unknown kind, the picture still loads")
            << QStringList{"--background", "DIR/scan.TGA", "DIR/pic-100x50.bmp"} << QSize() << true
            << QRect(110, 95, 100, 50) << QStringList{"Unbekannte Bilddateierweiterung (.TGA)"};
        // The messages are listed with the background's first, the order in which openFiles has to
        // report them even though the command line could name the files the other way round.
        QTest::newRow("both fail") << QStringList{"--background", "DIR/corrupt.png", "DIR/missing.png"} << QSize()
                                   << true << untouched
                                   << QStringList{"This \"Portable Network Graphics\" image is not valid", missing};
    }

    void filesNamedOnTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QSize, background);
        QFETCH(bool, stretch);
        QFETCH(QRect, pictureBounds);
        QFETCH(QStringList, failures);
        for (QString& argument : arguments)
            argument = inFixtures(argument);
        // The program's name stands first, as it does in the argument list that a running
        // application receives.
        const StartArguments::Parsed parsed = StartArguments::parse(QStringList{"vistrel2000"} + arguments, "vistrel2000");
        QCOMPARE(parsed.action, StartArguments::Parsed::Action::Start);

        window->openFiles(parsed.background, parsed.picture);

        checkFailures(failures);
        const TGraphic* shown = window->Background->picture().graphic();
        // QSize() is invalid, with both sides -1, so a background that was never loaded is told
        // apart from an image of size 0 x 0.
        QCOMPARE(shown ? QSize(shown->width(), shown->height()) : QSize(), background);
        QCOMPARE(window->Background->stretch(), stretch);
        QCOMPARE(window->Picture->geometry(), pictureBounds);
        // The centre holds in every row, also where nothing was loaded, since it is what the edits
        // show at start.
        QCOMPARE(window->XEdit->text(), QString("160"));
        QCOMPARE(window->YEdit->text(), QString("120"));
        // Opening files by argument leaves the dialog's own file name empty, so the next dialog
        // does not start from them.
        QCOMPARE(window->OpenDialog.FileName, QString());
    }

    // A file dragged from a file manager and dropped: on the screen area outside the picture it
    // becomes the background, on the picture or anywhere else in the window the picture. The
    // load comes after the drop has ended, which offers a copy. Points are in the receiver's
    // coordinates: the window's (the screen area's top-left corner is its 8, 8), but for the row
    // that hands the drop to the X edit first, whose text a dropped address must not reach.
    void droppedFile_data()
    {
        QTest::addColumn<bool>("pictureFirst"); // a 100 x 50 picture at 20, 42 in the window
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("becomes"); // "background", "picture" or "" for nothing
        QTest::addColumn<QString>("failure");

        const QStringList file{"DIR/pic-60x40.bmp"};
        const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
        QTest::newRow("screen area, no picture") << false << "window" << QPoint(20, 20) << file << copyOrMove << true
                                                 << "background" << "";
        // This point is 160, 120 in the screen area and so lies inside the start bounds of the
        // picture view, 108, 68 with 105 x 105. Without an image that view does not count as the
        // picture, and the file becomes the background.
        QTest::newRow("middle of the screen area, no picture yet")
            << false << "window" << QPoint(168, 128) << file << copyOrMove << true << "background" << "";
        QTest::newRow("the screen area's top-left pixel")
            << false << "window" << QPoint(8, 8) << file << copyOrMove << true << "background" << "";
        QTest::newRow("just left of the screen area")
            << false << "window" << QPoint(7, 100) << file << copyOrMove << true << "picture" << "";
        // The area starts at row 8 and is 240 high, so row 247 is its last and 248 is the first
        // one below it.
        QTest::newRow("just below the screen area")
            << false << "window" << QPoint(100, 248) << file << copyOrMove << true << "picture" << "";
        QTest::newRow("on the picture") << true << "window" << QPoint(70, 67) << file << copyOrMove << true << "picture"
                                        << "";
        // The picture at 20, 42 with 100 x 50 pixels ends at column 119 and row 91. Column 120 in
        // the next row is already beside it.
        QTest::newRow("on the picture's bottom-right pixel")
            << true << "window" << QPoint(119, 91) << file << copyOrMove << true << "picture" << "";
        QTest::newRow("beside the picture") << true << "window" << QPoint(120, 91) << file << copyOrMove << true
                                            << "background" << "";
        QTest::newRow("on a button") << true << "window" << QPoint(250, 268) << file << copyOrMove << true << "picture"
                                     << "";
        QTest::newRow("on the X edit") << true << "XEdit" << QPoint(10, 10) << file << copyOrMove << true << "picture"
                                       << "";
        QTest::newRow("several files: the first")
            << false << "window" << QPoint(250, 268) << QStringList{"DIR/pic-60x40.bmp", "DIR/bg-640x480.bmp"}
            << copyOrMove << true << "picture" << "";
        QTest::newRow("a link where no copy is offered")
            << false << "window" << QPoint(20, 20) << file << int(Qt::LinkAction) << true << "background" << "";
        QTest::newRow("only a move offered") << false << "window" << QPoint(20, 20) << file << int(Qt::MoveAction)
                                             << false << "" << "";
        QTest::newRow("a web address") << false << "window" << QPoint(20, 20)
                                       << QStringList{"https://example.org/pic.png"} << copyOrMove << false << "" << "";
        // The first address alone decides: a file further down the list does not make the drop
        // acceptable.
        QTest::newRow("a web address first, then a file")
            << false << "window" << QPoint(20, 20) << QStringList{"https://example.org/pic.png", "DIR/pic-60x40.bmp"}
            << copyOrMove << false << "" << "";
        QTest::newRow("a missing file") << true << "window" << QPoint(70, 67) << QStringList{"DIR/missing.png"}
                                        << copyOrMove << true << ""
                                        << QString::fromUtf8("Datei DIR/missing.png kann nicht geöffnet werden. ");
    }

    void droppedFile()
    {
        QFETCH(bool, pictureFirst);
        QFETCH(QString, receiver);
        QFETCH(QPoint, at);
        QFETCH(QStringList, addresses);
        QFETCH(int, offered);
        QFETCH(bool, accepted);
        QFETCH(QString, becomes);
        QFETCH(QString, failure);
        if (pictureFirst) {
            choosePicture("pic-100x50.bmp");
            // The edits hold the picture's centre, so 62 - 50 = 12 and 59 - 25 = 34 in the panel.
            // Adding the panel's 8, 8 gives the 20, 42 that the rows count with.
            window->XEdit->setText("62");
            window->YEdit->setText("59");
            QCOMPARE(window->Picture->geometry(), QRect(12, 34, 100, 50));
        }
        const QString chosenInTheDialog = window->OpenDialog.FileName;
        QList<QUrl> urls;
        for (const QString& address : addresses)
            urls << (address.startsWith("DIR/") ? QUrl::fromLocalFile(inFixtures(address)) : QUrl(address));
        // As file managers offer it: the addresses and their text, which an edit would take.
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.constFirst().toString());
        QWidget* target = receiver == "window" ? static_cast<QWidget*>(window.get()) : window->findChild<QWidget*>(receiver);
        QVERIFY(target);
        const Snapshot before = snapshot();
        const auto actions = Qt::DropActions(offered);

        // The three events are sent in the order of a real drag, but straight to the target and
        // regardless of the answer to the one before. A refused drag thus gets its drop too, and
        // each handler has to refuse on its own.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);

        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(move.isAccepted(), accepted);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted) {
            // Copy is chosen whenever it is offered, even beside a move, and a link only when copy
            // is absent.
            const Qt::DropAction expected = actions & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction;
            QCOMPARE(enter.dropAction(), expected);
            QCOMPARE(drop.dropAction(), expected);
        }
        // Nothing is loaded while the drop is under way.
        QCOMPARE(snapshot(), before);
        QCOMPARE(sink->texts(), QStringList());

        // Delivers the calls queued by the drop, and only those, so the postponed load runs now
        // and has finished on return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        checkFailures(failure.isEmpty() ? QStringList() : QStringList{failure});
        checkLoadedInto(becomes, before);
        // A drop does not count as a choice in the dialog, which still offers the file confirmed
        // there before, or none.
        QCOMPARE(window->OpenDialog.FileName, chosenInTheDialog);
    }

    void withoutImagesThePanelIsBlack()
    {
        const QImage shown = panelShown();
        // The size comes first: it fails for the null image that panelShown returns when the
        // window does not appear, and the black image below is made from it.
        QCOMPARE(shown.size(), QSize(320, 240));
        QImage black(shown.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        QVERIFY(shown == black);
    }
};

// Supplies a main function that creates the application object needed for widgets and runs the
// tests. The moc output is included after it because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestLoading)
#include "test_loading.moc"
