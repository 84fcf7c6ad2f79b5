/*
 * Tests loading XYZ data piece by piece and saving RGB or RGBA pixels as XYZ. feed() plays the
 * part of the caller: it hands a file to append() in pieces, calls finish() if no piece was
 * refused, and records the picture or the failure together with the byte counts at which things
 * happened. The loading tests judge that record, for good files, damaged ones and one that never
 * ends. The saving tests inflate the encoder's output with zlib directly, so they do not depend on
 * the loader, and a last pair checks how the compression level is read from text.
 */
#include "formats/xyz/xyzformat.h"
#include "gdkpixbuf/xyzpixbufload.h"
#include "gdkpixbuf/xyzpixbufsave.h"
#include "raster/imagelimits.h"
#include "tests/expectfailure.h"
#include "tests/xyzfixtures.h"

#include <QTest>

#include <zlib.h>

#include <span>
#include <vector>

using namespace XYZFixtures;

Q_DECLARE_METATYPE(XYZFixtures::Body)

namespace {

const QString HeaderText = QStringLiteral("Invalid XYZ file: defective file header");
const QString PaletteText = QStringLiteral("Invalid XYZ file: defective color palette");
const QString FileSizeText = QStringLiteral("Invalid XYZ file: defective file length");

// The outcome of feeding file in pieces of pieceBytes and finishing: the picture, or the failure
// with how many bytes had been offered when it came (-1: at finish()).
struct Fed {
    RasterImage picture;
    std::optional<RaisedFailure> failure;
    // Stays -1 both when nothing fails and when finish() fails, so it has to be read together with
    // failure.
    qint64 offeredAtFailure = -1;
    qint64 offeredAtHeader = -1; // the bytes offered when append() said the header was in
    qint64 kept = 0;
};

Fed feed(const QByteArray& file, qsizetype pieceBytes)
{
    Fed fed;
    XYZPixbufLoad load;
    qint64 offered = 0;
    // The last piece is clipped to what is left: 10 bytes in pieces of 4 go in as 4, 4 and 2. The
    // loop ends at the first refusal, so append() is not called again after one.
    for (qsizetype at = 0; at < file.size() && !fed.failure; at += pieceBytes) {
        const auto piece = std::span(reinterpret_cast<const unsigned char*>(file.constData()), std::size_t(file.size()))
                               .subspan(std::size_t(at), std::size_t(std::min(pieceBytes, file.size() - at)));
        // Counted before append() runs, so the piece that brings the header or the failure is
        // included.
        offered += qint64(piece.size());
        fed.failure = failureOf([&] {
            if (load.append(piece)) {
                // A failed check returns from the lambda only; the test is still marked as failed,
                // while feeding goes on.
                QVERIFY2(fed.offeredAtHeader < 0, "the header reported twice");
                fed.offeredAtHeader = offered;
            }
        });
        if (fed.failure)
            fed.offeredAtFailure = offered;
    }
    if (!fed.failure)
        fed.failure = failureOf([&] { fed.picture = load.finish(); });
    fed.kept = load.keptBytes();
    return fed;
}

// The bytes of an XYZ file's body, inflated by zlib itself.
QByteArray inflated(const QByteArray& file, qsizetype bodyBytes)
{
    // uncompress() takes the room available in size and returns the length written there. A longer
    // body does not fit and gives an error, a shorter one leaves size too small; both come back as
    // an empty array, so a result that is not empty has exactly bodyBytes bytes.
    QByteArray body(bodyBytes, '\0');
    uLongf size = uLongf(bodyBytes);
    const int status = uncompress(reinterpret_cast<Bytef*>(body.data()), &size,
                                  reinterpret_cast<const Bytef*>(file.constData() + 8), uLong(file.size() - 8));
    return status == Z_OK && qsizetype(size) == bodyBytes ? body : QByteArray();
}

QList<QRgb> paletteOf(const RasterImage& picture)
{
    return QList<QRgb>(picture.palette.begin(), picture.palette.end());
}

} // namespace

// The reading half of the gdk-pixbuf loader: the file fed in pieces as gdk-pixbuf feeds it, the
// size told once the header is in, the pixels handed out as RGB; failures with the codec's
// messages, and what it keeps bounded by the header. The module over it is tested through
// GdkPixbuf itself (tests/gdkpixbuf/check_loader.py).
class TestXYZPixbufLoad : public QObject {
    Q_OBJECT

private slots:
    void readsInPieces_data();
    void readsInPieces();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void keepsNoMoreThanTheHeaderAllows();
    void savesAtMost256Colours_data();
    void savesAtMost256Colours();
    void readsLevels_data();
    void readsLevels();
};

void TestXYZPixbufLoad::readsInPieces_data()
{
    QTest::addColumn<Body>("body");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pieceBytes");
    const struct {
        const char* name;
        int width, height, level; // level -2: stored blocks of 100 bytes
    } files[] = {
        {"1 x 1, level 9", 1, 1, 9},
        {"3 x 2, rows of odd length, level 6", 3, 2, 6},
        {"641 x 7, level 1", 641, 7, 1},
        {"40 x 30, stored blocks of 100 bytes", 40, 30, -2},
        {"700 x 300, level 0, beyond one chunk", 700, 300, 0},
    };
    for (const auto& f : files) {
        const Body body = patternBody(f.width, f.height);
        // The function needs its qualified name because the new variable file already hides it
        // within its own initialiser.
        const QByteArray file = XYZFixtures::file(body, f.level == -2 ? storedStream(body.bytes(), 100)
                                                                       : zlibStream(body.bytes(), f.level));
        for (int piece : {1, 4096, int(file.size())}) {
            // Leaves out single bytes for the 700 x 300 file, whose stored body alone has 768 +
            // 210,000 bytes and would take as many append() calls.
            if (piece == 1 && file.size() > 100000)
                continue;
            QTest::addRow("%s, pieces of %d", f.name, piece) << body << file << piece;
        }
    }
}

void TestXYZPixbufLoad::readsInPieces()
{
    QFETCH(Body, body);
    QFETCH(QByteArray, file);
    QFETCH(int, pieceBytes);

    const Fed fed = feed(file, pieceBytes);
    QVERIFY2(!fed.failure, qPrintable(fed.failure ? fed.failure->message : QString()));
    // Told with the piece that brought the eighth byte, before any pixel.
    QVERIFY(fed.offeredAtHeader >= 8 && fed.offeredAtHeader - pieceBytes < 8);
    QCOMPARE(QSize(fed.picture.width(), fed.picture.height()), QSize(body.width, body.height));
    QCOMPARE(fed.picture.layout(), PixelLayout::Indexed8);
    QCOMPARE(paletteOf(fed.picture), body.palette);

    // Rows of the pixbuf's stride, with padding the writer must leave alone.
    const qsizetype rowstride = qsizetype(body.width) * 3 + 5;
    // Each row has five bytes more than its pixels: at width 3 the stride is 14, and bytes 9 to 13
    // are padding. They start as 0xEE and are compared after each row, which shows a writer that
    // runs past the width.
    QByteArray rgb(rowstride * body.height, char(0xEE));
    XYZPixbufLoad::writeRgb(fed.picture, reinterpret_cast<uchar*>(rgb.data()), rowstride);
    for (int y = 0; y < body.height; ++y) {
        for (int x = 0; x < body.width; ++x) {
            const char* p = rgb.constData() + y * rowstride + 3 * x;
            const QRgb got = qRgb(uchar(p[0]), uchar(p[1]), uchar(p[2]));
            if (got != body.color(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3, expected %4")
                                     .arg(x).arg(y).arg(got, 8, 16).arg(body.color(x, y), 8, 16)));
        }
        QCOMPARE(rgb.mid(y * rowstride + body.width * 3, 5), QByteArray(5, char(0xEE)));
    }
}

void TestXYZPixbufLoad::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("whileFed"); // refused by append(), before finish()

    const Body body = patternBody(4, 4);
    const QByteArray good = file(body, zlibStream(body.bytes(), 9));
    const QByteArray stored = file(body, storedStream(body.bytes()));

    // Fewer than eight bytes are no error while more may follow, so only finish() can refuse them.
    QTest::newRow("header cut at 5 bytes") << good.left(5) << "EXYZHeaderError" << HeaderText << false;
    QTest::newRow("magic XYZ2") << header(4, 4, "XYZ2") + good.mid(8) << "EXYZHeaderError" << HeaderText << true;
    QTest::newRow("lower-case magic") << header(4, 4, "xyz1") + good.mid(8) << "EXYZHeaderError" << HeaderText << true;
    QTest::newRow("width 0") << header(0, 4) + good.mid(8) << "EPixbufNoPixels"
                             << "XYZ file without pixels: width or height is 0" << true;
    // The header alone asks for more than four thousand million pixels and has to be refused
    // before memory is taken for them.
    QTest::newRow("65535 x 65535, nothing allocated") << header(65535, 65535) + good.mid(8) << "EOutOfResources"
                                                      << QStringLiteral("Systemressourcen erschöpft.") << true;
    // Eight bytes of file header, two of zlib header, five before the stored block's data, then
    // 500 of the 768 palette bytes.
    QTest::newRow("body cut in the palette") << stored.left(8 + 5 + 2 + 500) << "EXYZPaletteError" << PaletteText
                                             << false;
    // Takes off the four checksum bytes and the last three pixels, which leaves the palette whole
    // and 13 of 16 indices.
    QTest::newRow("body cut in the pixels") << stored.left(stored.size() - 4 - 3) << "EXYZFileSizeError"
                                            << FileSizeText << false;
    QTest::newRow("wrong Adler-32") << QByteArray(good).replace(good.size() - 1, 1, "\x77") << "ECompressionError"
                                    << "Fehler" << false;
    // Offset 11 is past the file header (8 bytes) and the zlib header (2), so the damage falls in
    // the deflate data.
    QTest::newRow("deflate data damaged") << QByteArray(good).replace(11, 3, "\xff\xff\xff") << "ECompressionError"
                                          << "Fehler" << false;
    // The picture itself is complete; the surplus is large enough for append() to refuse it
    // without waiting for finish().
    QTest::newRow("trailing bytes past the chunk") << good + QByteArray(70000, 'x') << "EXYZFileSizeError"
                                                   << FileSizeText << true;
}

void TestXYZPixbufLoad::refusesDamagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, className);
    QFETCH(QString, message);
    QFETCH(bool, whileFed);

    // Class, message and moment of the refusal must not depend on how the file is cut into pieces.
    for (qsizetype piece : {qsizetype(1), qsizetype(4096)}) {
        const qint64 allocatedBefore = ImageLimits::allocatedBytes();
        const Fed fed = feed(file, piece);
        QVERIFY(fed.failure);
        QCOMPARE(fed.failure->className, className);
        QCOMPARE(fed.failure->message, message);
        QCOMPARE(fed.offeredAtFailure >= 0, whileFed);
        // Compared where the header itself is refused, since nothing may have been allocated by
        // then. A wrong file length shows only after the header was accepted, so that row is left
        // out.
        if (whileFed && className != QLatin1String("EXYZFileSizeError"))
            QCOMPARE(ImageLimits::allocatedBytes(), allocatedBefore);
    }
}

void TestXYZPixbufLoad::keepsNoMoreThanTheHeaderAllows()
{
    // A 16 x 16 header and a zlib stream of empty stored blocks without end: the codec never
    // sees the palette, and the bytes stop being kept one past the bound.
    QByteArray endless = header(16, 16) + QByteArray("\x78\x01", 2);
    while (endless.size() < 400000)
        endless.append("\x00\x00\x00\xff\xff", 5);
    // For 16 x 16 this is 8 + 6 + 2 * 1024 + 65,536 = 67,598 bytes. Fed in pieces of 4096, the
    // 17th is the first to pass it, at 69,632 bytes offered, which lies within the range checked
    // below.
    const qint64 bound = qint64(XYZFormat::largestFileBytes({16, 16}));
    QCOMPARE(bound, 8 + 6 + 2 * (768 + 256) + 65536);
    const Fed fed = feed(endless, 4096);
    QVERIFY(fed.failure);
    // The stream yields no output at all, so what is reported is the missing palette, not the
    // length.
    QCOMPARE(fed.failure->message, PaletteText);
    QVERIFY2(fed.offeredAtFailure > bound && fed.offeredAtFailure <= bound + 4096,
             qPrintable(QString::number(fed.offeredAtFailure)));
    // Of the 69,632 bytes offered 67,599 are kept: the one byte over the bound is enough to show
    // that the file is too long.
    QCOMPARE(fed.kept, bound + 1);
}

void TestXYZPixbufLoad::savesAtMost256Colours_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("failure"); // empty: written

    QTest::newRow("RGB, 3 colours, level 9") << 3 << 3 << 9 << QString();
    QTest::newRow("RGBA, 256 colours, level 1, alpha not stored") << 4 << 256 << 1 << QString();
    QTest::newRow("RGB, 257 colours") << 3 << 257 << 9 << "EPixbufTooManyColors";
}

void TestXYZPixbufLoad::savesAtMost256Colours()
{
    QFETCH(int, channels);
    QFETCH(int, colours);
    QFETCH(int, level);
    QFETCH(QString, failure);

    // 30 x 20 pixels, pixel i of colour i % colours (red and green tell it), alpha falling.
    const int width = 30, height = 20;
    // Two bytes of padding end each row, so an encoder that took the rows as adjoining would read
    // 0x55 as colour and shift the pixels after it.
    const qsizetype rowstride = width * channels + 2;
    QByteArray pixels(rowstride * height, char(0x55));
    for (int i = 0; i < width * height; ++i) {
        char* p = pixels.data() + (i / width) * rowstride + (i % width) * channels;
        p[0] = char((i % colours) & 255);
        // Green is 1 only for colour 256, which red alone could not tell from colour 0. With 600
        // pixels, each of the 257 colours does occur.
        p[1] = char((i % colours) >> 8);
        p[2] = char(200);
        // Alpha runs from 255 down to 0. Pixel 255 is fully transparent and must still be written
        // with its own colour.
        if (channels == 4)
            p[3] = char(255 - i % 256);
    }
    QByteArray file;
    const auto raised = failureOf([&] {
        const std::vector<unsigned char> encoded = XYZPixbufSave::encode(
            reinterpret_cast<const uchar*>(pixels.constData()), width, height, rowstride, channels, level);
        file = QByteArray(reinterpret_cast<const char*>(encoded.data()), qsizetype(encoded.size()));
    });
    if (!failure.isEmpty()) {
        QVERIFY(raised);
        QCOMPARE(raised->className, failure);
        QCOMPARE(raised->message,
                 QStringLiteral("XYZ holds at most 256 colours: the image has more; reduce its colours first"));
        return;
    }
    QVERIFY2(!raised, qPrintable(raised ? raised->message : QString()));
    QCOMPARE(file.left(8), header(width, height));
    // The level bits in the zlib header are 0 for the fastest setting and 3 for the strongest, so
    // they show that the level asked for was passed on.
    QCOMPARE(recordedLevelBits(file), level == 1 ? 0 : 3);
    // Succeeds only if the body is exactly 768 + 600 = 1368 bytes: a full palette even for three
    // colours, and one index per pixel without row padding.
    const QByteArray body = inflated(file, 768 + width * height);
    QVERIFY(!body.isEmpty());
    // The palette is the colours in the order they first occur, and each pixel names its own.
    for (int i = 0; i < width * height; ++i) {
        const int index = uchar(body[768 + i]);
        QCOMPARE(index, i % colours);
        QCOMPARE(uchar(body[3 * index]), uchar((i % colours) & 255));
        QCOMPARE(uchar(body[3 * index + 1]), uchar((i % colours) >> 8));
        QCOMPARE(uchar(body[3 * index + 2]), uchar(200));
    }
}

void TestXYZPixbufLoad::readsLevels_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("level"); // -1: refused
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("9") << QByteArray("9") << 9;
    QTest::newRow("white space, a plus and a leading zero") << QByteArray(" \t+07\n") << 7;
    // A minus sign is not refused as such: the value decides, so this passes as 0 while -1 below
    // does not.
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("10") << QByteArray("10") << -1;
    // Too large for a 32-bit integer; it must be refused and not wrap round to some level in
    // range.
    QTest::newRow("many digits") << QByteArray("99999999999") << -1;
    QTest::newRow("-1") << QByteArray("-1") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("a sign alone") << QByteArray("+") << -1;
    QTest::newRow("six") << QByteArray("six") << -1;
    QTest::newRow("a decimal point") << QByteArray("5.0") << -1;
}

void TestXYZPixbufLoad::readsLevels()
{
    QFETCH(QByteArray, text);
    QFETCH(int, level);
    if (level >= 0) {
        QCOMPARE(XYZPixbufSave::level(text.toStdString()), level);
        return;
    }
    // The message quotes the text as it was given, not a number read from it, so the empty string
    // shows up as a pair of quotes.
    expectFailure([&] { XYZPixbufSave::level(text.toStdString()); }, QStringLiteral("EPixbufBadLevel"),
                  QStringLiteral("XYZ compression must be a whole number from 0 to 9, not \"%1\"")
                      .arg(QString::fromUtf8(text)));
}

QTEST_GUILESS_MAIN(TestXYZPixbufLoad)
#include "test_xyzpixbufload.moc"
