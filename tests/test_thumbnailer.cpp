// vistrel-xyz-thumbnailer: its arguments, the size of a thumbnail, the scaling (every pixel
// averaged, alpha weighed, never enlarged) and the program as a file manager runs it, through the
// Exec line of its entry.

#include "raster/imagelimits.h"
#include "tests/metafilefixtures.h"
#include "tests/xyzfixtures.h"
#include "thumbnailer/areaaverage.h"
#include "thumbnailer/commandline.h"
#include "thumbnailer/indexedthumbnail.h"
#include "thumbnailer/thumbnail.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace XYZFixtures;

// QTest::addColumn and QFETCH pass values through QVariant, so the column types that Qt does not
// know must be declared as metatypes, at global scope and before the first use.
Q_DECLARE_METATYPE(PixelLayout)
Q_DECLARE_METATYPE(std::vector<Argb::Color>)

namespace {

// Eight digits give a colour as AARRGGBB. Tests compare these strings rather than the numbers so
// that a failure shows which channel is off.
QString hex(quint32 value)
{
    return QString::number(value, 16).rightJustified(8, QLatin1Char('0'));
}

// An Indexed8 picture of the given size whose pixels are indexAt(x, y) into palette (padded to
// 256 entries with opaque black).
template <typename IndexAt>
RasterImage indexedPicture(int width, int height, std::vector<Argb::Color> palette, IndexAt indexAt)
{
    RasterImage picture = ImageLimits::allocate(width, height, PixelLayout::Indexed8);
    // The padding makes each of the 256 index values valid, whatever indexAt returns. A longer
    // palette would be cut to 256; the callers pass 2 or 256 entries.
    palette.resize(256, Argb::rgb(0, 0, 0));
    picture.palette = std::move(palette);
    picture.bitsPerPixel = 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.row(y)[x] = static_cast<unsigned char>(indexAt(x, y));
    }
    return picture;
}

// A picture of colours of width x height in layout, pixels row by row.
RasterImage colourPicture(int width, int height, PixelLayout layout, const std::vector<Argb::Color>& pixels)
{
    // The vector must hold at least width * height colours, since copy_n does not check. The row
    // offset is computed as ptrdiff_t, so that it cannot overflow an int.
    RasterImage picture = ImageLimits::allocate(width, height, layout);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + std::ptrdiff_t(y) * width, width, picture.colors(y));
    return picture;
}

// Flattens a picture of colours row by row, the inverse of colourPicture. It reads through
// colors(), so it is meant for results in Rgb32 or Argb32, not for indices.
std::vector<Argb::Color> pixelsOf(const RasterImage& picture)
{
    std::vector<Argb::Color> pixels;
    for (int y = 0; y < picture.height(); ++y)
        pixels.insert(pixels.end(), picture.colors(y), picture.colors(y) + picture.width());
    return pixels;
}

// A generator of pseudo-random numbers below a bound, the same run after run.
struct Random {
    // A linear congruential generator modulo 2^32, where unsigned overflow is the modulus. The low
    // 8 bits are dropped because they repeat after short periods; 24 bits remain, so a bound above
    // 1 << 24 would leave values unreached. From state 7 the next state is 1025555898 and next(1u
    // << 24) gives 4006077.
    quint32 state;
    quint32 operator()(quint32 below)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

// The keys of a desktop-entry file's [Thumbnailer Entry] group (';' is no comment there).
QMap<QString, QString> entryKeys(const QString& path)
{
    // A group header switches reading on or off, so keys of other groups are passed over. The
    // value is what follows the first '=', further ones included: "Exec=a b=c" gives "a b=c". A
    // repeated key keeps its last value, and a file that cannot be opened gives an empty map,
    // which the caller notices by the missing Exec.
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Thumbnailer Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The folder comes in as a macro from the build, so the tests run the program just built and not
// an installed one.
const QString Program = QStringLiteral(VISTREL_THUMBNAILER_DIR "/vistrel-xyz-thumbnailer");

// The file is closed when the function returns, so a program started afterwards finds the bytes on
// disk and not in a buffer.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs each slot once per row of the slot of the same name with _data, and slots without
// such a partner once. The first ones call the argument parsing and the scaling directly, from
// CommandLine through Thumbnail to its two workers IndexedThumbnail and AreaAverage; the later
// ones start the built program and judge its files, output and exit code.
class TestThumbnailer : public QObject {
    Q_OBJECT

private slots:
    void readsTheSize_data();
    void readsTheSize();
    void namesTheInput_data();
    void namesTheInput();
    void printsNamesAsUtf8_data();
    void printsNamesAsUtf8();
    void fitsTheLongerSide_data();
    void fitsTheLongerSide();
    void averagesEveryPixel_data();
    void averagesEveryPixel();
    void roundsTheAverage_data();
    void roundsTheAverage();
    void blocksMatchTheirAverages_data();
    void blocksMatchTheirAverages();
    void areasMatchTheirAverages_data();
    void areasMatchTheirAverages();
    void weighsColoursByAlpha_data();
    void weighsColoursByAlpha();
    void keepsTheKindOfPicture_data();
    void keepsTheKindOfPicture();
    void runsAsTheEntrySays_data();
    void runsAsTheEntrySays();
    void keepsAlphaInTheFile_data();
    void keepsAlphaInTheFile();
    void reportsBadFiles_data();
    void reportsBadFiles();
    void helpAndVersion_data();
    void helpAndVersion();
    void drawsAMetafilesText();
    void startsWithoutQt();
};

void TestThumbnailer::readsTheSize_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size"); // 0: refused
    QTest::newRow("digits") << QByteArray("128") << 128;
    QTest::newRow("white space around") << QByteArray(" \t12\n\r") << 12;
    QTest::newRow("a plus") << QByteArray("+12") << 12;
    // The number of digits does not decide: thirty characters are accepted since the value is 12.
    QTest::newRow("leading zeros") << QByteArray("000000000000000000000000000012") << 12;
    // This row and the next stand on both sides of the largest 32-bit int; the far larger one
    // after them would also exceed 64 bits, so a parser that merely uses a wider type fails there.
    QTest::newRow("the largest int") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("beyond an int") << QByteArray("2147483648") << 0;
    QTest::newRow("far beyond an int") << QByteArray("99999999999999999999") << 0;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("negative") << QByteArray("-1") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("only space") << QByteArray("  ") << 0;
    QTest::newRow("a sign alone") << QByteArray("+") << 0;
    QTest::newRow("space after the sign") << QByteArray("+ 12") << 0;
    QTest::newRow("space inside") << QByteArray("1 2") << 0;
    QTest::newRow("exponent") << QByteArray("1e2") << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 0;
    QTest::newRow("decimal point") << QByteArray("12.0") << 0;
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow:
    // "\xa012" would be read as one escape.
    QTest::newRow("no-break space, not white space here") << QByteArray("\xc2\xa0" "12") << 0;
    QTest::newRow("full-width digits") << QByteArray("\xef\xbc\x91\xef\xbc\x92") << 0;
}

void TestThumbnailer::readsTheSize()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    // A refusal is an empty optional and becomes 0 here. The rows can use 0 for it because zero is
    // itself no acceptable size.
    QCOMPARE(CommandLine::size(text.toStdString()).value_or(0), size);
}

void TestThumbnailer::namesTheInput_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("local");
    // A plain path is taken byte for byte: its %20, colon and # mean nothing special. Decoding it
    // would make files with such names unreachable.
    QTest::newRow("absolute path, as it stands") << QByteArray("/tmp/a%20b:c#.xyz") << QByteArray("/tmp/a%20b:c#.xyz") << true;
    QTest::newRow("relative path") << QByteArray("pictures/a.xyz") << QByteArray("pictures/a.xyz") << true;
    QTest::newRow("relative path, not decoded") << QByteArray("%67ood.xyz") << QByteArray("%67ood.xyz") << true;
    // A scheme ends at the first colon and may contain no slash, so this colon belongs to a file
    // name. In the next row the leading digit rules a scheme out.
    QTest::newRow("relative path, a colon after a slash") << QByteArray("a/b:c.xyz") << QByteArray("a/b:c.xyz") << true;
    QTest::newRow("relative path, no scheme starts with a digit") << QByteArray("1a:b.xyz") << QByteArray("1a:b.xyz")
                                                                   << true;
    QTest::newRow("file URI, percent-encoded") << QByteArray("file:///tmp/a%20b%23.xyz") << QByteArray("/tmp/a b#.xyz")
                                               << true;
    QTest::newRow("file URI, UTF-8 encoded") << QByteArray("file:///tmp/%C3%A4.xyz") << QByteArray("/tmp/\xc3\xa4.xyz")
                                             << true;
    // File names are bytes, not text. The decoded 0xFF has to reach the system unchanged, which is
    // why localPath works on std::string and this test on QByteArray.
    QTest::newRow("file URI, a byte that is not UTF-8") << QByteArray("file:///tmp/%FF.xyz") << QByteArray("/tmp/\xff.xyz")
                                                        << true;
    QTest::newRow("file URI, an encoded slash") << QByteArray("file:///a%2Fb") << QByteArray("/a/b") << true;
    // Neither "%zz" nor "%4." is a percent followed by two hex digits, and the last percent has
    // nothing after it. They stay as written and the URI is not refused.
    QTest::newRow("file URI, a percent without two hex digits stays")
        << QByteArray("file:///tmp/%zz%4.xyz%") << QByteArray("/tmp/%zz%4.xyz%") << true;
    QTest::newRow("file URI, query and fragment dropped") << QByteArray("file:///tmp/a.xyz?x=1#f")
                                                          << QByteArray("/tmp/a.xyz") << true;
    QTest::newRow("file URI, the scheme in capitals") << QByteArray("FILE:///tmp/a.xyz") << QByteArray("/tmp/a.xyz")
                                                      << true;
    QTest::newRow("file URI without an authority") << QByteArray("file:/tmp/a.xyz") << QByteArray("/tmp/a.xyz") << true;
    QTest::newRow("file URI of a relative path") << QByteArray("file:a.xyz") << QByteArray("a.xyz") << true;
    // An authority of localhost means this machine, as an empty one does; in the next row but one,
    // "host" names another and is refused.
    QTest::newRow("file URI of localhost") << QByteArray("file://localhost/tmp/a.xyz") << QByteArray("/tmp/a.xyz")
                                           << true;
    QTest::newRow("file URI of another host refused") << QByteArray("file://host/tmp/a.xyz") << QByteArray() << false;
    // A decoded NUL would end the path early for the C library, so "/tmp/a%00.xyz" would open
    // "/tmp/a" instead.
    QTest::newRow("file URI of a NUL byte refused") << QByteArray("file:///tmp/a%00.xyz") << QByteArray() << false;
    QTest::newRow("file URI without a path refused") << QByteArray("file://") << QByteArray() << false;
    QTest::newRow("remote URI refused") << QByteArray("sftp://host/a.xyz") << QByteArray() << false;
    // By the rules for URIs a single letter is a valid scheme, so this is a URI of the unknown
    // scheme C and not a relative file name.
    QTest::newRow("one-letter scheme refused") << QByteArray("C:\\a.xyz") << QByteArray() << false;
    QTest::newRow("empty refused") << QByteArray() << QByteArray() << false;
}

void TestThumbnailer::namesTheInput()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, path);
    QFETCH(bool, local);
    const std::optional<std::string> named = CommandLine::localPath(argument.toStdString());
    // In the refused rows the path column is a placeholder. It is compared only if localPath
    // returned a value, which also keeps the dereference valid.
    QCOMPARE(named.has_value(), local);
    if (named)
        QCOMPARE(QByteArray::fromStdString(*named), path);
}

void TestThumbnailer::printsNamesAsUtf8_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("ASCII") << QByteArray("a/b.xyz") << QByteArray("a/b.xyz");
    QTest::newRow("UTF-8 of 2, 3 and 4 bytes") << QByteArray("\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80")
                                               << QByteArray("\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
    // The three bytes ef bf bd are U+FFFD, the replacement character. The literal is split before
    // "b" because b is a hex digit and would join the escape.
    QTest::newRow("a stray byte") << QByteArray("a\xff" "b") << QByteArray("a\xef\xbf\xbd" "b");
    // Bad bytes are replaced one for one: the two bytes of a three-byte sequence that lacks its
    // end give two replacement characters, not one for the whole.
    QTest::newRow("a sequence cut at the end") << QByteArray("a\xe2\x82") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd");
    // c0 af would decode to '/', but in more bytes than needed, which UTF-8 forbids. Both bytes
    // are replaced, so no slash appears that the name does not contain.
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\xef\xbf\xbd\xef\xbf\xbd");
    // ed a0 80 has the shape of a three-byte sequence but encodes U+D800, half of a surrogate pair
    // and no character by itself, hence three replacements.
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

void TestThumbnailer::printsNamesAsUtf8()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, printed);
    QCOMPARE(QByteArray::fromStdString(CommandLine::printable(text.toStdString())), printed);
}

void TestThumbnailer::fitsTheLongerSide_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4096 square to 128") << QSize(4096, 4096) << 128 << QSize(128, 128);
    // The shorter side is rounded to the nearest pixel: 100 * 128 / 300 = 42.67 becomes 43.
    QTest::newRow("wide, height rounded up") << QSize(300, 100) << 128 << QSize(128, 43);
    QTest::newRow("tall, width rounded up") << QSize(100, 300) << 128 << QSize(43, 128);
    QTest::newRow("smaller image not enlarged") << QSize(64, 32) << 128 << QSize(64, 32);
    QTest::newRow("exactly the size stays") << QSize(256, 100) << 256 << QSize(256, 100);
    // 1 * 128 / 1000 would round to 0, and a picture without rows cannot be written, so a side is
    // at least 1. The column in the next row tests the same for the width: 2 * 256 / 5000 is about
    // 0.1.
    QTest::newRow("a line keeps one pixel") << QSize(1000, 1) << 128 << QSize(128, 1);
    QTest::newRow("a column keeps one pixel") << QSize(2, 5000) << 256 << QSize(1, 256);
}

void TestThumbnailer::fitsTheLongerSide()
{
    QFETCH(QSize, image);
    QFETCH(int, longest);
    QFETCH(QSize, expected);
    const ImageSides fitted = Thumbnail::fittedSides({image.width(), image.height()}, longest);
    QCOMPARE(QSize(fitted.width, fitted.height), expected);
}

void TestThumbnailer::averagesEveryPixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("longest");
    // The rows differ in the ratio of the sides. 4096 / 128 = 32 divides evenly; 1001 / 128 is
    // about 7.8, so target pixels share source pixels at their edges; 200 / 128 = 1.56 leaves no
    // room for a block of 2.
    QTest::newRow("4096 square by blocks of 32") << QSize(4096, 4096) << 128;
    QTest::newRow("odd sizes, blocks and a rest") << QSize(1001, 333) << 128;
    QTest::newRow("less than twice: by area alone") << QSize(200, 150) << 128;
    // Two target pixels share 20001 columns of 3 rows, about 30000 source pixels each. At 255
    // apiece a channel sums to some 7.65 million, far more than 16 bits hold.
    QTest::newRow("blocks too large to sum packed") << QSize(20001, 3) << 2;
}

// A one-pixel checkerboard of black and white becomes even grey (a nearest-pixel scaling would
// give black or white), and a left half of red and a right half of blue stay apart.
void TestThumbnailer::averagesEveryPixel()
{
    QFETCH(QSize, size);
    QFETCH(int, longest);
    const RasterImage grey = Thumbnail::scaledDown(
        indexedPicture(size.width(), size.height(), {Argb::rgb(0, 0, 0), Argb::rgb(255, 255, 255)},
                       [](int x, int y) { return (x + y) & 1; }),
        longest);
    const ImageSides fitted = Thumbnail::fittedSides({size.width(), size.height()}, longest);
    // The size is checked before the pixels, so that the loops and the fixed positions below stay
    // inside the picture.
    QCOMPARE(QSize(grey.width(), grey.height()), QSize(fitted.width, fitted.height));
    QCOMPARE(grey.layout(), PixelLayout::Rgb32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const Argb::Color c = grey.colors(y)[x];
            // The tolerance is needed where a target pixel covers unequal shares of black and
            // white. For 200 x 150 the first one spans 1.5625 pixels each way: white covers 2 *
            // 0.5625 of an area of 2.44, that is 46 percent or about 117.5, ten below an even
            // grey.
            QVERIFY2(qAbs(Argb::red(c) - 128) <= 16 && Argb::red(c) == Argb::green(c) && Argb::green(c) == Argb::blue(c),
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(hex(c))));
        }
    }
    const RasterImage split = Thumbnail::scaledDown(
        indexedPicture(size.width(), size.height(), {Argb::rgb(255, 0, 0), Argb::rgb(0, 0, 255)},
                       [&](int x, int) { return x < size.width() / 2 ? 0 : 1; }),
        longest);
    // Exact colours can be asked at the outer edges, even with two columns from 20001: the left
    // one covers 10000 red columns and half a blue one, whose share of 255 * 0.5 / 10000.5, about
    // 0.01, rounds to 0.
    QCOMPARE(hex(split.colors(split.height() / 2)[0]), hex(Argb::rgb(255, 0, 0)));
    QCOMPARE(hex(split.colors(split.height() / 2)[split.width() - 1]), hex(Argb::rgb(0, 0, 255)));
}

void TestThumbnailer::roundsTheAverage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("whites"); // the indices of the white pixels, row by row; the rest black
    QTest::addColumn<quint32>("expected");  // the one pixel of the thumbnail
    // Two of four pixels are white: 2 * 255 / 4 = 127.5 becomes 128, or 0x80. In the row after it,
    // 255 / 7 = 36.43 becomes 36, so halves go up but fractions are not simply raised.
    QTest::newRow("2 x 2 checker: 127.5 rounds up") << QSize(2, 2) << QList<int>{1, 2} << Argb::rgb(0x80, 0x80, 0x80);
    QTest::newRow("7 x 1, one white: 36.4 rounds down") << QSize(7, 1) << QList<int>{3} << Argb::rgb(36, 36, 36);
}

// Thumbnailed to one pixel, a picture of black and white becomes the average, rounded to the
// nearest value.
void TestThumbnailer::roundsTheAverage()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, whites);
    QFETCH(quint32, expected);
    // A longest side of 1 makes both sides 1, so the whole picture falls into one pixel. The
    // lambda turns x and y into the row-by-row index that the whites column uses.
    const RasterImage thumbnail = Thumbnail::scaledDown(
        indexedPicture(size.width(), size.height(), {Argb::rgb(0, 0, 0), Argb::rgb(255, 255, 255)},
                       [&](int x, int y) { return whites.contains(y * size.width() + x) ? 1 : 0; }),
        1);
    QCOMPARE(QSize(thumbnail.width(), thumbnail.height()), QSize(1, 1));
    QCOMPARE(hex(thumbnail.colors(0)[0]), hex(expected));
}

void TestThumbnailer::blocksMatchTheirAverages_data()
{
    QTest::addColumn<QSize>("blocks"); // the thumbnail's size
    QTest::addColumn<int>("block");    // the side of each block of pixels
    QTest::addColumn<bool>("white");   // every colour of the palette white, the largest sums
    // The picture's side is blocks times block, so these rows give 352, 1024, 1408 and 1152 pixels
    // square. Even and odd block sides both occur, so a method that takes pixels in pairs has to
    // deal with one left over.
    QTest::newRow("small, blocks of 11") << QSize(32, 32) << 11 << false;
    QTest::newRow("large, blocks of 8") << QSize(128, 128) << 8 << false;
    QTest::newRow("large, blocks of 11") << QSize(128, 128) << 11 << false;
    QTest::newRow("large, blocks of 3") << QSize(384, 384) << 3 << false;
    // A block of 300 x 300 has 90000 pixels. In white, one row of it sums to 300 * 255 = 76500 per
    // channel, beyond 16 bits, and the block to 22950000, beyond 24 bits, so a sum kept too narrow
    // or carried on too late shows up.
    QTest::newRow("blocks of 300 rows") << QSize(3, 2) << 300 << false;
    QTest::newRow("white blocks of 300 rows") << QSize(3, 2) << 300 << true;
}

// Pixels of random indices through a palette of random colours (their alpha ignored): each
// thumbnail pixel is its block's average, rounded, whichever way (threads, lookups of pairs,
// sums packed or by channel) the blocks are summed.
void TestThumbnailer::blocksMatchTheirAverages()
{
    QFETCH(QSize, blocks);
    QFETCH(int, block);
    QFETCH(bool, white);
    Random next{7};
    std::vector<Argb::Color> palette(256);
    // The random top byte puts alpha into the palette although the picture is opaque. The expected
    // colours are built with Argb::rgb from three channels, so alpha leaking into a sum or into
    // the result would be found.
    for (Argb::Color& colour : palette)
        colour = white ? 0xffffffffu : next(1u << 24) | next(256) << 24;
    const int width = blocks.width() * block, height = blocks.height() * block;
    const RasterImage picture = indexedPicture(width, height, palette, [&](int, int) { return next(256); });
    // Half of count is added before the division to round halves up: with blocks of 8, count is
    // 64, and a sum of 8160, which is 127.5 on average, gives (8160 + 32) / 64 = 128.
    const quint64 count = quint64(block) * quint64(block);
    std::vector<Argb::Color> expected;
    for (int oy = 0; oy < blocks.height(); ++oy) {
        for (int ox = 0; ox < blocks.width(); ++ox) {
            quint64 r = 0, g = 0, b = 0;
            for (int y = oy * block; y < (oy + 1) * block; ++y) {
                for (int x = ox * block; x < (ox + 1) * block; ++x) {
                    const Argb::Color c = palette[picture.row(y)[x]];
                    r += quint64(Argb::red(c));
                    g += quint64(Argb::green(c));
                    b += quint64(Argb::blue(c));
                }
            }
            expected.push_back(Argb::rgb(int((r + count / 2) / count), int((g + count / 2) / count),
                                         int((b + count / 2) / count)));
        }
    }
    // IndexedThumbnail is called directly, not through Thumbnail, so the block method is tested
    // alone. The target sides divide the picture evenly here, hence no target pixel shares a
    // source pixel with its neighbour.
    const RasterImage thumbnail = IndexedThumbnail::scaledDown(picture, {blocks.width(), blocks.height()});
    QCOMPARE(QSize(thumbnail.width(), thumbnail.height()), blocks);
    QCOMPARE(thumbnail.layout(), PixelLayout::Rgb32);
    const std::vector<Argb::Color> pixels = pixelsOf(thumbnail);
    // The loop stops at the first wrong pixel and names it by its index in row order: index i lies
    // in column i % blocks.width() of row i / blocks.width().
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("pixel %1 is %2, not %3").arg(i).arg(hex(pixels[i]), hex(expected[i]))));
    }
}

void TestThumbnailer::areasMatchTheirAverages_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<PixelLayout>("layout");
    // The shapes cover the ratios that need care: sides that do not divide evenly, a single row, a
    // single target pixel, and equal sides, where the picture must come back unchanged apart from
    // what its alpha means.
    const struct {
        const char* name;
        QSize from, to;
    } shapes[] = {
        {"160 x 120 to 128 x 96, as 320 x 240 after blocks of 2", {160, 120}, {128, 96}},
        {"7 x 5 to 3 x 2", {7, 5}, {3, 2}},
        {"a row of 10 to 3", {10, 1}, {3, 1}},
        {"to one pixel", {9, 4}, {1, 1}},
        {"same size", {5, 3}, {5, 3}},
    };
    for (const auto& shape : shapes) {
        // Both layouts run on the same shapes. The opaque one weighs by area alone, the other by
        // area times alpha, so a failure in just one of them points to the weighing.
        QTest::addRow("%s, opaque", shape.name) << shape.from << shape.to << PixelLayout::Rgb32;
        QTest::addRow("%s, alpha", shape.name) << shape.from << shape.to << PixelLayout::Argb32;
    }
}

// Random colours (with random alpha, a quarter of it 0 and a quarter 255) brought down by area:
// each pixel of the result is the average of the source pixels weighed by how much of each it
// covers, colours weighed by alpha too, computed here pixel by pixel in two dimensions. Opaque
// pictures ignore the alpha bytes their pixels carry.
void TestThumbnailer::areasMatchTheirAverages()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(PixelLayout, layout);
    Random next{11};
    std::vector<Argb::Color> pixels;
    for (int i = 0; i < from.width() * from.height(); ++i) {
        // Alpha 0 and 255 are picked on purpose, as uniform random values would seldom hit them,
        // and they are the ends where a colour drops out or counts in full. Both random alphas are
        // drawn even if not picked, so each pixel uses up the same number of draws.
        const quint32 alpha = std::array<quint32, 4>{0, 255, next(256), next(256)}[next(4)];
        pixels.push_back(alpha << 24 | next(1u << 24));
    }
    const RasterImage averaged = AreaAverage::scaled(colourPicture(from.width(), from.height(), layout, pixels),
                                                     {to.width(), to.height()});
    QCOMPARE(QSize(averaged.width(), averaged.height()), to);
    QCOMPARE(averaged.layout(), layout);
    // In units of 1 / (from x to) of a side: source pixel x spans [x * to, (x + 1) * to), target
    // pixel t spans [t * from, (t + 1) * from).
    const auto overlap = [](qint64 x, qint64 t, qint64 fromSide, qint64 toSide) {
        return std::max<qint64>(0, std::min((x + 1) * toSide, (t + 1) * fromSide) - std::max(x * toSide, t * fromSide));
    };
    const bool alpha = layout == PixelLayout::Argb32;
    // The overlaps of one target pixel add up to the source side in each direction, so this
    // product is the sum of its area weights: 35 for a 7 x 5 source.
    const quint64 total = quint64(from.width()) * quint64(from.height());
    for (int ty = 0; ty < to.height(); ++ty) {
        for (int tx = 0; tx < to.width(); ++tx) {
            quint64 sums[3] = {}, weights = 0;
            for (int y = 0; y < from.height(); ++y) {
                for (int x = 0; x < from.width(); ++x) {
                    const Argb::Color c = pixels[std::size_t(y * from.width() + x)];
                    // In the alpha case the weight is area times alpha, so weights becomes the
                    // alpha sum of the target pixel as well as the divisor for its colours.
                    const quint64 weight = quint64(overlap(x, tx, from.width(), to.width()))
                        * quint64(overlap(y, ty, from.height(), to.height())) * (alpha ? quint64(Argb::alpha(c)) : 1);
                    sums[0] += quint64(Argb::red(c)) * weight;
                    sums[1] += quint64(Argb::green(c)) * weight;
                    sums[2] += quint64(Argb::blue(c)) * weight;
                    weights += weight;
                }
            }
            // If the covered pixels are wholly transparent, weights is 0 and there is no colour to
            // compute. The guard avoids the division by zero and gives transparent black.
            const auto rounded = [](quint64 sum, quint64 over) { return over ? int((sum + over / 2) / over) : 0; };
            // With alpha there are two divisors: colours are divided by the alpha-weighted sum,
            // which undoes the weighing, and alpha by the plain area. Dividing the colours by
            // total as well would darken them wherever the picture is partly transparent.
            const Argb::Color expected
                = alpha ? Argb::rgba(rounded(sums[0], weights), rounded(sums[1], weights), rounded(sums[2], weights),
                                     rounded(weights, total))
                        : Argb::rgb(rounded(sums[0], total), rounded(sums[1], total), rounded(sums[2], total));
            const Argb::Color got = averaged.colors(ty)[tx];
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(tx).arg(ty).arg(hex(got), hex(expected))));
        }
    }
}

void TestThumbnailer::weighsColoursByAlpha_data()
{
    QTest::addColumn<int>("width"); // of one row, averaged to one pixel
    QTest::addColumn<std::vector<Argb::Color>>("pixels");
    QTest::addColumn<quint32>("expected");
    // The green pixel has weight 0, so red stays pure; alpha is (255 + 0) / 2 = 127.5, rounded up
    // to 0x80.
    QTest::newRow("opaque red beside transparent green: red at half alpha (127.5 up)")
        << 2 << std::vector<Argb::Color>{0xffff0000, 0x0000ff00} << quint32(0x80ff0000);
    // The weights add up to 0, so neither colour survives, although both are stored in the pixels.
    QTest::newRow("all transparent: transparent black")
        << 2 << std::vector<Argb::Color>{0x00ff0000, 0x0000ff00} << quint32(0x00000000);
    // The weights 51 and 204 add up to 255: red becomes 255 * 51 / 255 = 0x33 and blue 0xcc, while
    // alpha is 255 / 2 rounded up to 0x80. The colours are not multiplied by that alpha.
    QTest::newRow("red at alpha 51 beside blue at 204: a fifth red")
        << 2 << std::vector<Argb::Color>{0x33ff0000, 0xcc0000ff} << quint32(0x803300cc);
    // The one pixel of alpha 1 carries the whole weight, so its colour comes out exactly, though
    // alpha 1 / 3 rounds to 0. A colour derived from the rounded alpha would be lost here.
    QTest::newRow("alpha 1 of three: 0.33 rounds to 0, its colour kept")
        << 3 << std::vector<Argb::Color>{0x01102030, 0x00ffffff, 0x00ffffff} << quint32(0x00102030);
}

// Hand-computed averages of one row to one pixel: the colours weighed by alpha, the alpha
// averaged, each rounded.
void TestThumbnailer::weighsColoursByAlpha()
{
    QFETCH(int, width);
    QFETCH(std::vector<Argb::Color>, pixels);
    QFETCH(quint32, expected);
    const RasterImage averaged = AreaAverage::scaled(colourPicture(width, 1, PixelLayout::Argb32, pixels), {1, 1});
    QCOMPARE(hex(averaged.colors(0)[0]), hex(expected));
}

void TestThumbnailer::keepsTheKindOfPicture_data()
{
    QTest::addColumn<PixelLayout>("layout");
    QTest::addColumn<bool>("transparency"); // Indexed8: entry 1 half transparent, the transparency Alpha
    QTest::addColumn<int>("longest");
    QTest::addColumn<PixelLayout>("thumbnailLayout");
    QTest::addColumn<quint32>("right"); // the thumbnail's right pixel
    // 4 x 2 pixels: a left half of colour 0 (opaque red), a right half of colour 1 (green, half
    // transparent where the picture has alpha), so that the right pixel of a 2 x 1 thumbnail
    // shows what became of alpha.
    QTest::newRow("indices, opaque: by blocks, opaque") << PixelLayout::Indexed8 << false << 2 << PixelLayout::Rgb32
                                                        << quint32(0xff00ff00);
    // A longest side of 4 equals the picture's width, so nothing is scaled; yet indices are still
    // turned into colours, so that a thumbnail has one of two layouts whatever came in.
    QTest::newRow("indices, opaque, fitting: in colours") << PixelLayout::Indexed8 << false << 4 << PixelLayout::Rgb32
                                                          << quint32(0xff00ff00);
    QTest::newRow("indices with a transparent entry: its alpha kept")
        << PixelLayout::Indexed8 << true << 2 << PixelLayout::Argb32 << quint32(0x8000ff00);
    QTest::newRow("indices with a transparent entry, fitting: in colours with alpha")
        << PixelLayout::Indexed8 << true << 4 << PixelLayout::Argb32 << quint32(0x8000ff00);
    QTest::newRow("opaque colours") << PixelLayout::Rgb32 << false << 2 << PixelLayout::Rgb32 << quint32(0xff00ff00);
    QTest::newRow("colours with alpha") << PixelLayout::Argb32 << true << 2 << PixelLayout::Argb32
                                        << quint32(0x8000ff00);
    QTest::newRow("colours with alpha, fitting: as they are") << PixelLayout::Argb32 << true << 4
                                                              << PixelLayout::Argb32 << quint32(0x8000ff00);
}

void TestThumbnailer::keepsTheKindOfPicture()
{
    QFETCH(PixelLayout, layout);
    QFETCH(bool, transparency);
    QFETCH(int, longest);
    QFETCH(PixelLayout, thumbnailLayout);
    QFETCH(quint32, right);
    // For the opaque cases green has full alpha, so its expected right pixel is ff00ff00 both with
    // and without scaling.
    const Argb::Color red = 0xffff0000, green = transparency ? 0x8000ff00 : 0xff00ff00;
    RasterImage picture;
    if (layout == PixelLayout::Indexed8) {
        picture = indexedPicture(4, 2, {red, green}, [](int x, int) { return x < 2 ? 0 : 1; });
        // The flag tells whether the alpha in the palette counts. It is set in both directions, so
        // the test does not lean on what indexedPicture leaves there.
        picture.transparency = transparency ? Transparency::Alpha : Transparency::None;
    } else {
        picture = colourPicture(4, 2, layout, {red, red, green, green, red, red, green, green});
    }
    // The picture is handed over and not read again; the expectations below come from the row and
    // from red.
    const RasterImage thumbnail = Thumbnail::scaledDown(std::move(picture), longest);
    QCOMPARE(thumbnail.layout(), thumbnailLayout);
    // At 2 x 1 each target pixel averages a 2 x 2 square of one colour, so no mixing or rounding
    // occurs and the right pixel can be compared exactly.
    QCOMPARE(QSize(thumbnail.width(), thumbnail.height()), longest == 2 ? QSize(2, 1) : QSize(4, 2));
    QCOMPARE(hex(thumbnail.colors(0)[0]), hex(red));
    QCOMPARE(hex(thumbnail.colors(0)[thumbnail.width() - 1]), hex(right));
}

void TestThumbnailer::runsAsTheEntrySays_data()
{
    QTest::addColumn<bool>("asUri");
    QTest::newRow("input as a URI") << true;
    QTest::newRow("input as a path") << false;
}

// The Exec line of the installed entry, its %s %u %i %o filled in as a file manager fills them,
// run with the program found on PATH: a 300 x 200 picture of red and blue halves becomes a
// 128 x 85 opaque PNG with the halves kept.
void TestThumbnailer::runsAsTheEntrySays()
{
    QFETCH(bool, asUri);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Body body = patternBody(300, 200);
    // The indices run row by row with 300 to a row, so i % 300 is the column and the border lies
    // at 150. Only palette entries 0 and 1 are used, and both are replaced below.
    for (qsizetype i = 0; i < body.indices.size(); ++i)
        body.indices[i] = char(i % 300 < 150 ? 0 : 1);
    body.palette[0] = qRgb(255, 0, 0);
    body.palette[1] = qRgb(0, 0, 255);
    // The space and the # make the two ways differ: the URI must carry them as %20 and %23, while
    // the path passes them as they are. An undecoded or wrongly split name would not be found.
    const QString input = dir.filePath("my picture #1.xyz");
    QVERIFY(writeFile(input, XYZFixtures::file(body, zlibStream(body.bytes(), 9))));
    const QString output = dir.filePath("thumbnail.png");

    const QMap<QString, QString> entry = entryKeys(QStringLiteral(VISTREL_THUMBNAILER_ENTRY));
    const QString exec = entry.value("Exec");
    QVERIFY2(!exec.isEmpty(), "no Exec line");
    QCOMPARE(entry.value("MimeType"), QString("image/x-xyz;"));
    // The line is split before the placeholders are filled in, so the input path with its spaces
    // stays a single argument.
    QStringList args = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString program = args.takeFirst();
    // FullyEncoded is needed for the space and the #; the # would otherwise begin a fragment and
    // cut the name short.
    const QString inputArg = asUri ? QUrl::fromLocalFile(input).toString(QUrl::FullyEncoded) : input;
    // A placeholder is replaced only where it is a whole argument, and the chain of else branches
    // makes sure that an inserted value is not searched again.
    for (QString& arg : args) {
        if (arg == "%s")
            arg = "128";
        else if (arg == "%u" || arg == "%i")
            arg = inputArg;
        else if (arg == "%o")
            arg = output;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QStringLiteral(VISTREL_THUMBNAILER_DIR) + ":" + env.value("PATH"));
    process.setProcessEnvironment(env);
    // The search is confined to the build's folder. If the Exec line names a program that is not
    // there, the path is empty, the process does not start and waitForFinished returns false.
    process.setProgram(QStandardPaths::findExecutable(program, {QStringLiteral(VISTREL_THUMBNAILER_DIR)}));
    process.setArguments(args);
    process.start();
    QVERIFY(process.waitForFinished(30000));
    // The program's own error text becomes the failure message, so the cause of a non-zero status
    // is visible.
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    QImageReader reader(output);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage thumbnail = reader.read();
    // 200 * 128 / 300 = 85.33, rounded to 85.
    QCOMPARE(thumbnail.size(), QSize(128, 85));
    QVERIFY(!thumbnail.hasAlphaChannel());
    // The border at column 150 falls exactly on thumbnail column 64. Columns 10 and 117 lie
    // equally far from the two edges and well away from it, so their colours must be exact.
    QCOMPARE(thumbnail.pixel(10, 40), qRgb(255, 0, 0));
    QCOMPARE(thumbnail.pixel(117, 40), qRgb(0, 0, 255));
}

void TestThumbnailer::keepsAlphaInTheFile_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGBA") << QImage::Format_ARGB32;
    QTest::newRow("palette with a transparent entry") << QImage::Format_Indexed8;
}

// A PNG file of a left half of opaque red and a right half of transparent green, whose middle
// column of 64 is half of each: the thumbnail keeps the alpha and the red alone in the middle
// (a colour averaged without alpha would be brownish), read back by Qt's PNG reader.
void TestThumbnailer::keepsAlphaInTheFile()
{
    QFETCH(QImage::Format, format);
    QImage picture(128, 32, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, x < 64 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    }
    // The colour table is given explicitly so that the palette holds exactly these two colours and
    // the right half keeps an entry with alpha 0, rather than a table chosen by Qt.
    if (format == QImage::Format_Indexed8)
        picture = picture.convertToFormat(QImage::Format_Indexed8, {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 0)});
    QTemporaryDir dir;
    const QString input = dir.filePath("halves.png");
    QVERIFY(picture.save(input, "PNG"));
    const QString output = dir.filePath("thumbnail.png");
    QProcess process;
    // At 3 pixels wide a column covers 42.67 source columns. The middle one runs from 42.67 to
    // 85.33 and column 64 halves it; the height, 32 * 3 / 128 = 0.75, rounds to 1.
    process.start(Program, {"3", input, output});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    // The reader may return another format depending on the file, so the image is converted before
    // its pixels are compared with alpha.
    const QImage thumbnail = QImage(output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(thumbnail.size(), QSize(3, 1));
    QCOMPARE(hex(thumbnail.pixel(0, 0)), hex(qRgba(255, 0, 0, 255)));
    // Alpha is 127.5 rounded up to 128, and red stays 255 because the transparent green has no
    // weight. For the last pixel only alpha is checked, since a colour that cannot be seen does
    // not matter.
    QCOMPARE(hex(thumbnail.pixel(1, 0)), hex(qRgba(255, 0, 0, 128)));
    QCOMPARE(qAlpha(thumbnail.pixel(2, 0)), 0);
}

// A file that cannot be read, or arguments that are wrong: the reason in English on standard
// error, in UTF-8 whatever the name's bytes, nothing written, nothing on standard output.
void TestThumbnailer::reportsBadFiles_data()
{
    // "@" the folder, holding good.xyz, cut.xyz and empty.xyz; each argument goes through printf's
    // %b, so that "\\377" is a byte of a name that is not UTF-8.
    QTest::addColumn<QByteArrayList>("arguments");
    // Status 1 stands for a file that could not be read or written, status 2 for wrong arguments,
    // where the usage lines take the place of a reason.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("a file cut short")
        << QByteArrayList{"128", "@/cut.xyz", "@/thumbnail.png"} << 1
        << QByteArray("vistrel-xyz-thumbnailer: @/cut.xyz: invalid XYZ file: its length does not match the picture "
                      "(cut short, or data after it)\n");
    QTest::newRow("a file that does not exist")
        << QByteArrayList{"128", "@/missing.xyz", "@/thumbnail.png"} << 1
        << QByteArray("vistrel-xyz-thumbnailer: @/missing.xyz: cannot open @/missing.xyz: No such file or directory\n");
    QTest::newRow("a name that is not UTF-8, printed as UTF-8")
        << QByteArrayList{"128", "@/missing\\377.xyz", "@/thumbnail.png"} << 1
        << QByteArray("vistrel-xyz-thumbnailer: @/missing\xef\xbf\xbd.xyz: cannot open @/missing\xef\xbf\xbd.xyz: "
                      "No such file or directory\n");
    QTest::newRow("a picture without pixels")
        << QByteArrayList{"128", "file://@/empty.xyz", "@/thumbnail.png"} << 1
        << QByteArray("vistrel-xyz-thumbnailer: @/empty.xyz: the picture has no pixels (0 x 5)\n");
    QTest::newRow("a remote file") << QByteArrayList{"128", "sftp://host/a.xyz", "@/thumbnail.png"} << 1
                                   << QByteArray("vistrel-xyz-thumbnailer: not a local file: sftp://host/a.xyz\n");
    // The input is good, so the program gets as far as writing. The message starts with the input,
    // as for the other files, and then names the output that failed.
    QTest::newRow("an output that cannot be made")
        << QByteArrayList{"128", "@/good.xyz", "@/no/thumbnail.png"} << 1
        << QByteArray("vistrel-xyz-thumbnailer: @/good.xyz: cannot create @/no/thumbnail.png: no such file or "
                      "directory\n");
    QTest::newRow("a size that is no number") << QByteArrayList{"big", "@/good.xyz", "@/thumbnail.png"} << 2
                                              << QByteArray("Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n"
                                                            "Try 'vistrel-xyz-thumbnailer --help'.\n");
    QTest::newRow("an argument too few") << QByteArrayList{"128", "@/good.xyz"} << 2
                                         << QByteArray("Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n"
                                                       "Try 'vistrel-xyz-thumbnailer --help'.\n");
}

void TestThumbnailer::reportsBadFiles()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("good.xyz"), exampleFile()));
    QVERIFY(writeFile(dir.filePath("cut.xyz"), exampleFile().chopped(6)));
    // The header says 0 x 5 and a stream follows it, so the file is refused for having no pixels
    // and not for being cut off after the header.
    QVERIFY(writeFile(dir.filePath("empty.xyz"), header(0, 5) + storedStream(QByteArray(768, '\0'))));
    const QByteArray folder = QFile::encodeName(dir.path());
    // QProcess takes arguments as QString, which cannot carry a byte that is not UTF-8, so a shell
    // decodes them. "sh" becomes $0 and the program $1, saved in p. The loop walks the original
    // list while each round appends a decoded argument and shifts an original away: A B becomes B
    // a, then a b, in the old order. exec replaces the shell, so status and output are the
    // program's own.
    QStringList args{"-c", R"sh(p=$1; shift; for a; do set -- "$@" "$(printf %b "$a")"; shift; done; exec "$p" "$@")sh",
                     "sh", Program};
    for (QByteArray argument : arguments)
        args.append(QString::fromUtf8(argument.replace("@", folder)));
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), args);
    QVERIFY(process.waitForFinished(30000));
    // The text comes before the exit code, so a failure shows what the program said. "@" is filled
    // in here as in the arguments.
    QCOMPARE(process.readAllStandardError(), err.replace("@", folder));
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    // The list is sorted by name, and finding just the three inputs shows that a failed run leaves
    // no thumbnail.png.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"cut.xyz", "empty.xyz", "good.xyz"}));
}

// --help and --version answer on standard output with status 0, as a shell user expects.
void TestThumbnailer::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("starts"); // what standard output starts with
    QTest::newRow("--help") << "--help" << "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";
    QTest::newRow("-h") << "-h" << "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";
    // The version is compared only up to its first point, so a new minor version does not break
    // the test.
    QTest::newRow("--version") << "--version" << "vistrel-xyz-thumbnailer 1.";
}

void TestThumbnailer::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, starts);
    QProcess process;
    // The option is the only argument, so the program must answer it before it insists on SIZE,
    // INPUT and OUTPUT, which would end with status 2.
    process.start(Program, {option});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.startsWith(starts), qPrintable(out));
    if (option != "--version")
        QVERIFY2(out.contains("Exit status:"), qPrintable(out));
}

// A metafile (by its bytes, whatever its name) is read as the table reads it, its text drawn
// with the fonts of the player the table loads for it: the thumbnail of a picture with a word
// differs from that of the same picture without it.
void TestThumbnailer::drawsAMetafilesText()
{
    // Both files are built from the same records in the same order except for the text record, so
    // a difference between the thumbnails can come only from the drawn word.
    const auto metafile = [](bool withText) {
        MetafileFixtures::WmfBuilder b;
        b.add(0x0209, {0, 0}); // SETTEXTCOLOR black
        // CREATEFONTINDIRECT, SELECTOBJECT
        b.addRaw(0x02FB, MetafileFixtures::logFontA(-400, 700, 0, "DejaVu Sans")).add(0x012D, {0});
        // A metafile stores text in 16-bit words with the first character in the low byte, so 'H'
        // | 'i' << 8 is "Hi" in one word. The 2 before it is the length; the position follows with
        // y first, so the word stands at x 100, y 500.
        if (withText)
            b.add(0x0521, {2, 'H' | 'i' << 8, 500, 100}); // TEXTOUT "Hi"
        return b.file(1440, 1440, 1440);
    };
    QTemporaryDir dir;
    QImage thumbnails[2];
    for (bool withText : {false, true}) {
        // The files are metafiles under the name .xyz, so a choice by extension would send them to
        // the wrong reader and fail.
        const QString input = dir.filePath(withText ? "word.xyz" : "none.xyz");
        QVERIFY(writeFile(input, metafile(withText)));
        const QString output = dir.filePath("thumbnail.png");
        QProcess process;
        process.start(Program, {"64", input, output});
        QVERIFY(process.waitForFinished(30000));
        // After a crash the exit code means nothing, so the kind of ending is checked first; a
        // player loaded at run time could bring the program down.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // The bool serves as the index. The image is read into memory here, before the second run
        // writes to the same output name.
        thumbnails[withText] = QImage(output);
        QVERIFY(!thumbnails[withText].isNull());
    }
    // Both images are known to be non-null by now; otherwise a missing thumbnail would count as a
    // difference and the test would pass for the wrong reason.
    QVERIFY(thumbnails[0] != thumbnails[1]);
}

// File managers start the program once a file: it carries no Qt library (a metafile's player,
// which draws with Qt, is loaded only for a metafile).
void TestThumbnailer::startsWithoutQt()
{
    QProcess ldd;
    // ldd lists the libraries bound at start, indirect ones included, but not those opened later
    // at run time, so a player loaded on demand does not appear.
    ldd.start(QStringLiteral("ldd"), {Program});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Asking for libc.so as well shows that ldd really listed libraries; an empty output would
    // contain no libQt either.
    QVERIFY2(libraries.contains("libc.so") && !libraries.contains("libQt"), libraries.constData());
}

// The guiless main makes a QCoreApplication, which suffices for QProcess and for reading and
// writing QImage, so the tests need no display.
QTEST_GUILESS_MAIN(TestThumbnailer)
#include "test_thumbnailer.moc"
