// vistrel-xyz-thumbnailer: the size of a thumbnail, the scaling (every pixel averaged, never
// enlarged) and the program as a file manager runs it, through the Exec line of its entry.

#include "thumbnailer/indexedthumbnail.h"
#include "thumbnailer/thumbnail.h"
#include "tests/metafilefixtures.h"
#include "tests/xyzfixtures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace XYZFixtures;

namespace {

// An indexed image of the given size whose pixel colours come from color(x, y) through a
// palette of at most 256 entries.
template <typename ColorAt>
QImage indexedImage(int width, int height, const QList<QRgb>& palette, ColorAt indexAt)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table = palette;
    table.resize(256, qRgb(0, 0, 0));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(indexAt(x, y));
    }
    return image;
}

// The keys of a desktop-entry file's [Thumbnailer Entry] group (';' is no comment there).
QMap<QString, QString> entryKeys(const QString& path)
{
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

} // namespace

class TestThumbnailer : public QObject {
    Q_OBJECT

private slots:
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
    void summingsAgree();
    void namesTheInput_data();
    void namesTheInput();
    void runsAsTheEntrySays_data();
    void runsAsTheEntrySays();
    void reportsBadFiles_data();
    void reportsBadFiles();
    void helpAndVersion_data();
    void helpAndVersion();
    void drawsAMetafilesText();
};

void TestThumbnailer::fitsTheLongerSide_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("4096 square to 128") << QSize(4096, 4096) << 128 << QSize(128, 128);
    QTest::newRow("wide, height rounded up") << QSize(300, 100) << 128 << QSize(128, 43);
    QTest::newRow("tall, width rounded up") << QSize(100, 300) << 128 << QSize(43, 128);
    QTest::newRow("smaller image not enlarged") << QSize(64, 32) << 128 << QSize(64, 32);
    QTest::newRow("exactly the size stays") << QSize(256, 100) << 256 << QSize(256, 100);
    QTest::newRow("a line keeps one pixel") << QSize(1000, 1) << 128 << QSize(128, 1);
    QTest::newRow("a column keeps one pixel") << QSize(2, 5000) << 256 << QSize(1, 256);
}

void TestThumbnailer::fitsTheLongerSide()
{
    QFETCH(QSize, image);
    QFETCH(int, longest);
    QFETCH(QSize, expected);
    QCOMPARE(Thumbnail::fittedSize(image, longest), expected);
}

void TestThumbnailer::averagesEveryPixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("longest");
    QTest::newRow("4096 square by blocks of 32") << QSize(4096, 4096) << 128;
    QTest::newRow("odd sizes, blocks and a rest") << QSize(1001, 333) << 128;
    QTest::newRow("less than twice: by area alone") << QSize(200, 150) << 128;
    QTest::newRow("blocks too large to sum packed") << QSize(20001, 3) << 2;
}

// A one-pixel checkerboard of black and white becomes even grey (a nearest-pixel scaling would
// give black or white), and a left half of red and a right half of blue stay apart.
void TestThumbnailer::averagesEveryPixel()
{
    QFETCH(QSize, size);
    QFETCH(int, longest);
    const QImage checker = indexedImage(size.width(), size.height(), {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                        [](int x, int y) { return (x + y) & 1; });
    const QImage grey = Thumbnail::scaledDown(checker, longest);
    QCOMPARE(grey.size(), Thumbnail::fittedSize(size, longest));
    QCOMPARE(grey.format(), QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = grey.pixel(x, y);
            QVERIFY2(qAbs(qRed(c) - 128) <= 16 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c),
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(c, 8, 16)));
        }
    }
    const QImage halves = indexedImage(size.width(), size.height(), {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                       [&](int x, int) { return x < size.width() / 2 ? 0 : 1; });
    const QImage split = Thumbnail::scaledDown(halves, longest);
    QCOMPARE(split.pixel(0, split.height() / 2), qRgb(255, 0, 0));
    QCOMPARE(split.pixel(split.width() - 1, split.height() / 2), qRgb(0, 0, 255));
}

void TestThumbnailer::roundsTheAverage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("whites"); // the indices of the white pixels, row by row; the rest black
    QTest::addColumn<QRgb>("expected");     // the one pixel of the thumbnail
    QTest::newRow("2 x 2 checker: 127.5 rounds up") << QSize(2, 2) << QList<int>{1, 2} << qRgb(0x80, 0x80, 0x80);
    QTest::newRow("7 x 1, one white: 36.4 rounds down") << QSize(7, 1) << QList<int>{3} << qRgb(36, 36, 36);
}

// Thumbnailed to one pixel, a picture of black and white becomes the average, rounded to the
// nearest value.
void TestThumbnailer::roundsTheAverage()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, whites);
    QFETCH(QRgb, expected);
    const QImage picture = indexedImage(size.width(), size.height(), {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                        [&](int x, int y) { return whites.contains(y * size.width() + x) ? 1 : 0; });
    const QImage thumbnail = Thumbnail::scaledDown(picture, 1);
    QCOMPARE(thumbnail.size(), QSize(1, 1));
    QCOMPARE(QString::number(thumbnail.pixel(0, 0), 16), QString::number(expected, 16));
}

void TestThumbnailer::blocksMatchTheirAverages_data()
{
    QTest::addColumn<QSize>("blocks"); // the thumbnail's size
    QTest::addColumn<int>("block");    // the side of each block of pixels
    QTest::addColumn<bool>("white");   // every colour of the palette white, the largest sums
    QTest::newRow("small, blocks of 11") << QSize(32, 32) << 11 << false;
    QTest::newRow("large, blocks of 8") << QSize(128, 128) << 8 << false;
    QTest::newRow("large, blocks of 11") << QSize(128, 128) << 11 << false;
    QTest::newRow("large, blocks of 3") << QSize(384, 384) << 3 << false;
    QTest::newRow("rows not a whole number of 64, blocks of 24") << QSize(41, 41) << 24 << false;
    QTest::newRow("blocks of 300 rows") << QSize(3, 2) << 300 << false;
    QTest::newRow("white blocks of 300 rows") << QSize(3, 2) << 300 << true;
    QTest::newRow("white blocks of 296 rows") << QSize(3, 2) << 296 << true;
}

// Pixels of random indices through a palette of random colours: each thumbnail pixel is its
// block's average, rounded, whichever way (threads, lookups of pairs, vector lookups by groups of
// eight or by columns) the blocks are summed.
void TestThumbnailer::blocksMatchTheirAverages()
{
    QFETCH(QSize, blocks);
    QFETCH(int, block);
    QFETCH(bool, white);
    quint32 state = 7;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t& colour : palette)
        colour = white ? 0xffffffffu : next() | 0xff000000u;
    const int width = blocks.width() * block, height = blocks.height() * block;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height));
    for (unsigned char& index : pixels)
        index = static_cast<unsigned char>(next() & 255);
    const quint64 count = quint64(block) * quint64(block);
    QImage expected(blocks, QImage::Format_RGB32);
    for (int oy = 0; oy < blocks.height(); ++oy) {
        for (int ox = 0; ox < blocks.width(); ++ox) {
            quint64 r = 0, g = 0, b = 0;
            for (int y = oy * block; y < (oy + 1) * block; ++y) {
                for (int x = ox * block; x < (ox + 1) * block; ++x) {
                    const QRgb c = palette[pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]];
                    r += quint64(qRed(c));
                    g += quint64(qGreen(c));
                    b += quint64(qBlue(c));
                }
            }
            expected.setPixel(ox, oy, qRgb(int((r + count / 2) / count), int((g + count / 2) / count),
                                           int((b + count / 2) / count)));
        }
    }
    for (const auto summing : {IndexedThumbnail::Summing::Fastest, IndexedThumbnail::Summing::PixelByPixel}) {
        const IndexedThumbnail::Rgb32 thumbnail = IndexedThumbnail::scaledDown(
            {pixels.data(), width, {width, height}}, palette, std::max(blocks.width(), blocks.height()), summing);
        QCOMPARE(thumbnail.sides, (IndexedThumbnail::Sides{blocks.width(), blocks.height()}));
        for (int oy = 0; oy < blocks.height(); ++oy) {
            for (int ox = 0; ox < blocks.width(); ++ox) {
                const std::uint32_t pixel = thumbnail.pixels[std::size_t(oy) * std::size_t(blocks.width()) + std::size_t(ox)];
                if (pixel != expected.pixel(ox, oy))
                    QFAIL(qPrintable(QStringLiteral("%1: (%2, %3) is %4, not %5")
                                         .arg(summing == IndexedThumbnail::Summing::Fastest ? "fastest" : "pixel by pixel")
                                         .arg(ox)
                                         .arg(oy)
                                         .arg(pixel, 8, 16)
                                         .arg(expected.pixel(ox, oy), 8, 16)));
            }
        }
    }
}

// Pictures of every shape, thumbnailed with the vector units where this processor has them and
// pixel by pixel, give the same thumbnail: blocks of any width against the groups of eight and
// the 64 pixels of a vector, rows shorter than one vector, the rest taken by area.
void TestThumbnailer::summingsAgree()
{
    quint32 state = 11;
    const auto next = [&state](quint32 below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::array<std::uint32_t, 256> palette{};
    for (std::uint32_t& colour : palette)
        colour = next(1u << 24) | 0xff000000u;
    for (int trial = 0; trial < 200; ++trial) {
        const int width = 1 + int(next(700)), height = 1 + int(next(300)), longest = 1 + int(next(130));
        std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height));
        for (unsigned char& index : pixels)
            index = static_cast<unsigned char>(next(256));
        const IndexedThumbnail::Indices picture{pixels.data(), width, {width, height}};
        const IndexedThumbnail::Rgb32 fastest
            = IndexedThumbnail::scaledDown(picture, palette, longest, IndexedThumbnail::Summing::Fastest);
        const IndexedThumbnail::Rgb32 plain
            = IndexedThumbnail::scaledDown(picture, palette, longest, IndexedThumbnail::Summing::PixelByPixel);
        QVERIFY2(fastest.sides == plain.sides && fastest.pixels == plain.pixels,
                 qPrintable(QStringLiteral("%1 x %2 to %3").arg(width).arg(height).arg(longest)));
    }
}

void TestThumbnailer::areasMatchTheirAverages_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("160 x 120 to 128 x 96, as 320 x 240 after blocks of 2") << QSize(160, 120) << QSize(128, 96);
    QTest::newRow("7 x 5 to 3 x 2") << QSize(7, 5) << QSize(3, 2);
    QTest::newRow("a row of 10 to 3") << QSize(10, 1) << QSize(3, 1);
    QTest::newRow("to one pixel") << QSize(9, 4) << QSize(1, 1);
    QTest::newRow("same size") << QSize(5, 3) << QSize(5, 3);
}

// Random colours brought down by area: each pixel of the result is the average of the source
// pixels weighed by how much of each it covers, computed here pixel by pixel in two dimensions.
void TestThumbnailer::areasMatchTheirAverages()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    IndexedThumbnail::Rgb32 image;
    image.sides = {from.width(), from.height()};
    quint32 state = 11;
    for (int i = 0; i < from.width() * from.height(); ++i) {
        state = state * 1664525u + 1013904223u;
        image.pixels.push_back(0xff000000u | state >> 8);
    }
    const IndexedThumbnail::Rgb32 averaged = IndexedThumbnail::areaAveraged(image, {to.width(), to.height()});
    QCOMPARE(averaged.sides.width, to.width());
    QCOMPARE(averaged.sides.height, to.height());
    // In units of 1 / (from x to) of a side: source pixel x spans [x * to, (x + 1) * to), target
    // pixel t spans [t * from, (t + 1) * from).
    const auto overlap = [](qint64 x, qint64 t, qint64 fromSide, qint64 toSide) {
        return std::max<qint64>(0, std::min((x + 1) * toSide, (t + 1) * fromSide) - std::max(x * toSide, t * fromSide));
    };
    const quint64 total = quint64(from.width()) * quint64(from.height());
    for (int ty = 0; ty < to.height(); ++ty) {
        for (int tx = 0; tx < to.width(); ++tx) {
            quint64 sums[3] = {};
            for (int y = 0; y < from.height(); ++y) {
                for (int x = 0; x < from.width(); ++x) {
                    const quint64 weight = quint64(overlap(x, tx, from.width(), to.width()))
                        * quint64(overlap(y, ty, from.height(), to.height()));
                    const QRgb c = image.pixels[size_t(y * from.width() + x)];
                    sums[0] += quint64(qRed(c)) * weight;
                    sums[1] += quint64(qGreen(c)) * weight;
                    sums[2] += quint64(qBlue(c)) * weight;
                }
            }
            const QRgb expected = qRgb(int((sums[0] + total / 2) / total), int((sums[1] + total / 2) / total),
                                       int((sums[2] + total / 2) / total));
            const QRgb got = averaged.pixels[size_t(ty * to.width() + tx)];
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4").arg(tx).arg(ty).arg(got, 8, 16).arg(expected, 8, 16)));
        }
    }
}

void TestThumbnailer::namesTheInput_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("path");
    QTest::newRow("path") << "/tmp/a b.xyz" << "/tmp/a b.xyz";
    QTest::newRow("file URI, percent-encoded") << "file:///tmp/a%20b%23.xyz" << "/tmp/a b#.xyz";
    QTest::newRow("relative path") << "pictures/a.xyz" << "pictures/a.xyz";
    QTest::newRow("remote URI refused") << "sftp://host/a.xyz" << QString();
}

void TestThumbnailer::namesTheInput()
{
    QFETCH(QString, argument);
    QFETCH(QString, path);
    QCOMPARE(Thumbnail::inputPath(argument), path);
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
    for (qsizetype i = 0; i < body.indices.size(); ++i)
        body.indices[i] = char(i % 300 < 150 ? 0 : 1);
    body.palette[0] = qRgb(255, 0, 0);
    body.palette[1] = qRgb(0, 0, 255);
    const QString input = dir.filePath("my picture #1.xyz");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(XYZFixtures::file(body, zlibStream(body.bytes(), 9)));
    file.close();
    const QString output = dir.filePath("thumbnail.png");

    const QMap<QString, QString> entry = entryKeys(QStringLiteral(VISTREL_THUMBNAILER_ENTRY));
    const QString exec = entry.value("Exec");
    QVERIFY2(!exec.isEmpty(), "no Exec line");
    QCOMPARE(entry.value("MimeType"), QString("image/x-xyz;"));
    QStringList args = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString program = args.takeFirst();
    const QString inputArg = asUri ? QUrl::fromLocalFile(input).toString(QUrl::FullyEncoded) : input;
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
    process.setProgram(QStandardPaths::findExecutable(program, {QStringLiteral(VISTREL_THUMBNAILER_DIR)}));
    process.setArguments(args);
    process.start();
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    QImageReader reader(output);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage thumbnail = reader.read();
    QCOMPARE(thumbnail.size(), QSize(128, 85));
    QVERIFY(!thumbnail.hasAlphaChannel());
    QCOMPARE(thumbnail.pixel(10, 40), qRgb(255, 0, 0));
    QCOMPARE(thumbnail.pixel(117, 40), qRgb(0, 0, 255));
}

// A file that cannot be read, or arguments that are wrong: the reason in English on standard
// error, nothing written, nothing on standard output.
void TestThumbnailer::reportsBadFiles_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" the folder, holding cut.xyz
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("a file cut short")
        << QStringList{"128", "@/cut.xyz", "@/thumbnail.png"} << 1
        << "vistrel-xyz-thumbnailer: @/cut.xyz: invalid XYZ file: its length does not match the picture (cut short, "
           "or data after it)\n";
    QTest::newRow("a file that does not exist")
        << QStringList{"128", "@/missing.xyz", "@/thumbnail.png"} << 1
        << "vistrel-xyz-thumbnailer: @/missing.xyz: cannot open @/missing.xyz: No such file or directory\n";
    QTest::newRow("a size that is no number") << QStringList{"big", "@/cut.xyz", "@/thumbnail.png"} << 2
                                              << "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n"
                                                 "Try 'vistrel-xyz-thumbnailer --help'.\n";
}

void TestThumbnailer::reportsBadFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString input = dir.filePath("cut.xyz");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(exampleFile().chopped(6));
    file.close();
    QProcess process;
    process.start(QStringLiteral(VISTREL_THUMBNAILER_DIR "/vistrel-xyz-thumbnailer"),
                  arguments.replaceInStrings("@", dir.path()));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err.replace("@", dir.path()));
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"cut.xyz"});
}

// --help and --version answer on standard output with status 0, as a shell user expects.
void TestThumbnailer::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("starts"); // what standard output starts with
    QTest::newRow("--help") << "--help" << "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";
    QTest::newRow("-h") << "-h" << "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";
    QTest::newRow("--version") << "--version" << "vistrel-xyz-thumbnailer 1.";
}

void TestThumbnailer::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, starts);
    QProcess process;
    process.start(QStringLiteral(VISTREL_THUMBNAILER_DIR "/vistrel-xyz-thumbnailer"), {option});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.startsWith(starts), qPrintable(out));
    if (option != "--version")
        QVERIFY2(out.contains("Exit status:"), qPrintable(out));
}

// A metafile (by its bytes, whatever its name) is read as the table reads it, its text drawn
// with the fonts of the application the program makes for it: the thumbnail of a picture with a
// word differs from that of the same picture without it.
void TestThumbnailer::drawsAMetafilesText()
{
    const auto metafile = [](bool withText) {
        MetafileFixtures::WmfBuilder b;
        b.add(0x0209, {0, 0}); // SETTEXTCOLOR black
        // CREATEFONTINDIRECT, SELECTOBJECT
        b.addRaw(0x02FB, MetafileFixtures::logFontA(-400, 700, 0, "DejaVu Sans")).add(0x012D, {0});
        if (withText)
            b.add(0x0521, {2, 'H' | 'i' << 8, 500, 100}); // TEXTOUT "Hi"
        return b.file(1440, 1440, 1440);
    };
    QTemporaryDir dir;
    QImage thumbnails[2];
    for (bool withText : {false, true}) {
        const QString input = dir.filePath(withText ? "word.xyz" : "none.xyz");
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(metafile(withText));
        file.close();
        const QString output = dir.filePath("thumbnail.png");
        QProcess process;
        process.start(QStringLiteral(VISTREL_THUMBNAILER_DIR "/vistrel-xyz-thumbnailer"), {"64", input, output});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        thumbnails[withText] = QImage(output);
        QVERIFY(!thumbnails[withText].isNull());
    }
    QVERIFY(thumbnails[0] != thumbnails[1]);
}

QTEST_GUILESS_MAIN(TestThumbnailer)
#include "test_thumbnailer.moc"
