// Drives the vistrel-xyz executable as a user would: arguments in, files, exit code and
// standard error out.

#include "formats/xyz/xyzimage.h"
#include "formats/xyz/xyzreader.h"
#include "platform/memorystream.h"
#include "tests/metafilefixtures.h"
#include "tests/xyzfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

#include <zlib.h>

#include <memory>

using namespace XYZFixtures;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VISTREL_XYZ_TOOL), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<TXYZImage> readXYZ(const QString& path)
{
    auto image = std::make_unique<TXYZImage>();
    TMemoryStream stream(readFile(path));
    image->loadFromStream(stream);
    return image;
}

// A picture of five colours, 20 x 10.
QImage fewColors()
{
    QImage image(20, 10, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 255), qRgb(10, 200, 30), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(90, 60, 30)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, colors[(x / 3 + y) % 5]);
    return image;
}

// 4,096 colours.
QImage manyColors()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

// An XYZ file's palette and indices as stored.
struct Stored {
    QList<QRgb> palette;
    QByteArray indices;
};

Stored storedXYZ(const QString& path)
{
    TMemoryStream stream(readFile(path));
    const XYZReader::Decoded decoded = XYZReader::read(stream, XYZReader::Pixels::Indices);
    Stored stored{decoded.palette, {}};
    for (int y = 0; y < decoded.image.height(); ++y)
        stored.indices.append(reinterpret_cast<const char*>(decoded.image.constScanLine(y)), decoded.image.width());
    return stored;
}

QList<QRgb> paddedTo256(QList<QRgb> palette)
{
    for (QRgb& c : palette)
        c |= 0xFF000000u;
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));
    return palette;
}

// An indexed picture as the fixtures below write it: palette (alpha where given), indices row by row.
struct Indexed {
    int width = 0;
    int height = 0;
    QList<QRgb> palette;
    QByteArray indices;
};

// Four colours, one of them twice (entries 1 and 3), each index in use; the bottom-left pixel
// uses entry 3.
Indexed withDuplicates()
{
    Indexed p{5, 3, {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(10, 200, 10)}, {}};
    p.indices = QByteArray::fromHex("000102030001020300010302010000");
    return p;
}

// A picture whose indices take bits bits, every index in use.
Indexed ofDepth(int bits)
{
    Indexed p;
    p.width = 7;
    p.height = 3;
    for (int i = 0; i < (1 << bits); ++i)
        p.palette.append(qRgb(i * 255 >> bits, 255 - (i * 255 >> bits), (i * 37) & 255));
    for (int i = 0; i < p.width * p.height; ++i)
        p.indices.append(char((i * 5 + 3) % (1 << bits)));
    return p;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return out + crc;
}

// A palette PNG of bits per pixel, with tRNS when an entry is not opaque.
QByteArray palettePng(const Indexed& p, int bits)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(p.width), ihdr.data());
    qToBigEndian(quint32(p.height), ihdr.data() + 4);
    ihdr[8] = char(bits);
    ihdr[9] = 3;
    QByteArray plte, trns;
    for (QRgb c : p.palette) {
        plte.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        trns.append(char(qAlpha(c)));
    }
    QByteArray raw;
    for (int y = 0; y < p.height; ++y) {
        raw.append('\0');
        QByteArray row((p.width * bits + 7) / 8, '\0');
        for (int x = 0; x < p.width; ++x) {
            const int bit = x * bits;
            row[bit / 8] = char(uchar(row[bit / 8]) | uchar(p.indices[y * p.width + x]) << (8 - bits - bit % 8));
        }
        raw += row;
    }
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray idat(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    idat.resize(qsizetype(size));
    const bool translucent = std::any_of(p.palette.begin(), p.palette.end(), [](QRgb c) { return qAlpha(c) < 255; });
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("PLTE", plte)
           + (translucent ? chunk("tRNS", trns) : QByteArray()) + chunk("IDAT", idat) + chunk("IEND", {});
}

void appendU16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void appendU32(QByteArray& out, quint32 v)
{
    appendU16(out, int(v & 0xFFFF));
    appendU16(out, int(v >> 16));
}

// A BMP file: the file header, an info header of headerBytes (40, 108 or 124) for bitCount
// and compression, its masks (red, green, blue, alpha) where the header holds them, the colour
// table and the rows (bottom-up, as given: the caller pads them).
QByteArray bmpFile(int width, int height, int bitCount, quint32 compression, int headerBytes,
                   const std::array<quint32, 4>& masks, const QList<QRgb>& palette, const QByteArray& rows)
{
    QByteArray dib;
    appendU32(dib, quint32(headerBytes));
    appendU32(dib, quint32(width));
    appendU32(dib, quint32(height));
    appendU16(dib, 1);
    appendU16(dib, bitCount);
    appendU32(dib, compression);
    appendU32(dib, quint32(rows.size()));
    appendU32(dib, 2835);
    appendU32(dib, 2835);
    appendU32(dib, quint32(palette.size()));
    appendU32(dib, 0);
    if (headerBytes > 40) {
        for (quint32 m : masks)
            appendU32(dib, m);
        dib.append(QByteArray(headerBytes - 56, '\0'));
    }
    for (QRgb c : palette)
        dib.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    QByteArray file("BM");
    appendU32(file, quint32(14 + dib.size() + rows.size()));
    appendU32(file, 0);
    appendU32(file, quint32(14 + dib.size()));
    return file + dib + rows;
}

// An 8-bit BMP of an indexed picture.
QByteArray paletteBmp(const Indexed& p)
{
    QByteArray rows;
    const int stride = (p.width + 3) / 4 * 4;
    for (int y = p.height - 1; y >= 0; --y)
        rows += p.indices.mid(y * p.width, p.width) + QByteArray(stride - p.width, '\0');
    return bmpFile(p.width, p.height, 8, 0, 40, {}, p.palette, rows);
}

// An XYZ file of an indexed picture, its palette padded with black.
QByteArray indexedXYZ(const Indexed& p)
{
    Body b;
    b.width = p.width;
    b.height = p.height;
    b.palette = paddedTo256(p.palette);
    b.indices = p.indices;
    return file(b, zlibStream(b.bytes(), 9));
}

// 3 x 2 ARGB: two transparent pixels (alpha 0 and 127), the others opaque red, green and white
// (the white at alpha 128, one half, which counts as opaque).
QImage withTransparentParts()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(255, 255, 255, 128));
    image.setPixel(1, 1, qRgba(0, 255, 0, 255));
    image.setPixel(2, 1, qRgba(9, 9, 9, 127));
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Indexed)

class TestConverter : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersion()
    {
        const Run help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains("vistrel-xyz INPUT OUTPUT") && help.out.contains("--quantize")
                     && help.out.contains("-o <FOLDER>"),
                 qPrintable(help.out));
        const Run version = runTool({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("vistrel-xyz "));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("input alone") << QStringList{"a.png"};
        QTest::newRow("output of another format") << QStringList{"a.png", "a.bmp"};
        QTest::newRow("level 10") << QStringList{"a.png", "a.xyz", "--level", "10"};
        QTest::newRow("unknown option") << QStringList{"a.png", "a.xyz", "--fast"};
        QTest::newRow("-o without inputs") << QStringList{"-o", "."};
        QTest::newRow("--to gif") << QStringList{"a.png", "-o", ".", "--to", "gif"};
        QTest::newRow("dither 1.5") << QStringList{"a.png", "a.xyz", "--quantize", "--dither", "1.5"};
        QTest::newRow("dither without --quantize") << QStringList{"a.png", "a.xyz", "--dither", "0"};
        QTest::newRow("transparent of no colour") << QStringList{"a.png", "a.xyz", "--transparent", "#12345"};
        QTest::newRow("key colour without alpha") << QStringList{"a.png", "a.xyz", "--key-colour", "#123456"};
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("--help"));
    }

    void pngToXYZAndBack()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("start.png"), xyz = dir.filePath("start.xyz"), back = dir.filePath("back.png");
        QVERIFY(fewColors().save(png));
        QCOMPARE(runTool({png, xyz, "--level", "9"}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(image->image(), fewColors());

        const Run run = runTool({xyz, back});
        QCOMPARE(run.exitCode, 0);
        const QImage indexed(back);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.colorTable(), image->palette());
        QCOMPARE(indexed.convertToFormat(QImage::Format_RGB32), fewColors());
    }

    // --level reaches zlib: 0 stores the data (more bytes than the pixels), 1 and 9 shrink it,
    // each in its own way, and the zlib header records level 9.
    void levelReachesZlib()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("picture.png");
        QVERIFY(compressiblePicture().save(png));
        const qsizetype pixels = qsizetype(compressiblePicture().width()) * compressiblePicture().height();
        QByteArray written[3];
        const int levels[3] = {0, 1, 9};
        for (int i = 0; i < 3; ++i) {
            const QString xyz = dir.filePath(QString("level-%1.xyz").arg(levels[i]));
            QCOMPARE(runTool({png, xyz, "--level", QString::number(levels[i])}).exitCode, 0);
            written[i] = readFile(xyz);
            QCOMPARE(readXYZ(xyz)->image(), compressiblePicture());
        }
        QVERIFY2(written[0].size() > pixels, qPrintable(QString::number(written[0].size())));
        QVERIFY2(written[1].size() < pixels, qPrintable(QString::number(written[1].size())));
        QVERIFY2(written[2].size() < pixels, qPrintable(QString::number(written[2].size())));
        QVERIFY(written[1] != written[2]);
        QCOMPARE(recordedLevelBits(written[2]), 3);
    }

    void damagedXYZFailsWithItsMessageAndLeavesTheOutput()
    {
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.xyz"), output = dir.filePath("out.png");
        const Body b = patternBody(9, 4);
        writeFile(damaged, file(b, storedStream(b.bytes().chopped(1))));
        writeFile(output, "old");
        const Run run = runTool({damaged, output});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, damaged + ": Invalid XYZ file: defective file length\n");
        QCOMPARE(readFile(output), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void folderOfMixedFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("in") && QDir(dir.path()).mkdir("out"));
        const QString in = dir.filePath("in/"), out = dir.filePath("out/");
        QVERIFY(fewColors().save(in + "bitmap.bmp"));
        QImage alpha(4, 4, QImage::Format_ARGB32);
        alpha.fill(qRgba(0, 0, 255, 100));
        QVERIFY(alpha.save(in + "alpha.png"));
        writeFile(in + "good.xyz", exampleFile());
        writeFile(in + "bad.xyz", exampleFile().left(5));
        writeFile(in + "notes.txt", "hello");
        writeFile(in + "empty.bmp", "");

        const QStringList names{"bitmap.bmp", "alpha.png", "good.xyz", "bad.xyz", "notes.txt", "empty.bmp"};
        QStringList inputs;
        for (const QString& name : names)
            inputs << in + name;
        const Run run = runTool(inputs + QStringList{"-o", out, "--to", "png"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, in + "bad.xyz: Invalid XYZ file: defective file header\n"
                     + in + "notes.txt: Unbekannte Bilddateierweiterung (.txt)\n"
                     + in + "empty.bmp: The image is empty (0 x 0 pixels), and a PNG file cannot hold an empty image\n");
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"alpha.png", "bitmap.png", "good.png"}));
        QCOMPARE(QImage(out + "bitmap.png").convertToFormat(QImage::Format_RGB32), fewColors());
        QCOMPARE(QImage(out + "alpha.png").pixel(1, 1), qRgba(0, 0, 255, 100));
        QCOMPARE(QImage(out + "good.png").pixel(0, 0), qRgb(255, 255, 255));

        // As XYZ the empty picture is written like any other.
        QCOMPARE(runTool({in + "empty.bmp", out + "empty.xyz"}).exitCode, 0);
        QCOMPARE(readXYZ(out + "empty.xyz")->width(), 0);
    }

    void metafileIsRenderedAtItsFrameWithinTheImageBound_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure"); // after the input's name; empty when converted
        QTest::newRow("frame of 96 x 48 pixels") << MetafileFixtures::emfFile() << QString();
        QTest::newRow("frame of 12047 x 15591 pixels")
            << MetafileFixtures::hugeFrameEmf()
            << "The image is 12047 x 15591 pixels, larger than the converter renders (at most 134217728 pixels, "
               "16777215 on a side)";
    }

    void metafileIsRenderedAtItsFrameWithinTheImageBound()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString emf = dir.filePath("drawing.emf"), png = dir.filePath("drawing.png");
        writeFile(emf, file);
        const Run run = runTool({emf, png});
        if (failure.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QImage(png).size(), QSize(96, 48));
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, emf + ": " + failure + "\n");
            QVERIFY(!QFile::exists(png));
        }
    }

    void sideOf0KeepsItsSize()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("column.xyz"), xyz = dir.filePath("out.xyz"), png = dir.filePath("out.png");
        const Body body = patternBody(0, 5);
        writeFile(input, file(body, storedStream(body.bytes())));

        QCOMPARE(runTool({input, xyz}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(QSize(image->width(), image->height()), QSize(0, 5));

        const Run refused = runTool({input, png});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, input + ": The image is empty (0 x 5 pixels), and a PNG file cannot hold an empty image\n");
        QVERIFY(!QFile::exists(png));
    }

    void moreThan256ColoursNeedQuantize()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png"), xyz = dir.filePath("many.xyz");
        QVERIFY(manyColors().save(png));
        const Run refused = runTool({png, xyz});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("more than 256 colours") && refused.err.contains("--quantize"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(xyz));

        QCOMPARE(runTool({png, xyz, "--quantize"}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(image->width(), 64);
        // Quantized, each pixel stays near its colour.
        const QRgb original = manyColors().pixel(40, 20), reduced = image->pixel(40, 20);
        QVERIFY(qAbs(qRed(original) - qRed(reduced)) + qAbs(qGreen(original) - qGreen(reduced))
                    + qAbs(qBlue(original) - qBlue(reduced)) < 40);
    }

    // Indexed inputs reach XYZ through palette and indices alone: palette order and every
    // index as in the file (duplicate entries keep their own), the palette padded with black.
    void indexedInputKeepsPaletteAndIndices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Indexed>("picture");
        for (int bits : {1, 2, 4, 8}) {
            const Indexed p = ofDepth(bits);
            QTest::addRow("png of %d bits", bits) << "in.png" << palettePng(p, bits) << p;
        }
        QTest::newRow("png with a duplicate entry") << "in.png" << palettePng(withDuplicates(), 2) << withDuplicates();
        QTest::newRow("bmp with a duplicate entry") << "in.bmp" << paletteBmp(withDuplicates()) << withDuplicates();
        QTest::newRow("xyz with a duplicate entry") << "in.xyz" << indexedXYZ(withDuplicates()) << withDuplicates();
    }

    void indexedInputKeepsPaletteAndIndices()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Indexed, picture);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), bytes);
        const Run run = runTool({dir.filePath(name), dir.filePath("out.xyz")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const Stored stored = storedXYZ(dir.filePath("out.xyz"));
        QCOMPARE(stored.palette, paddedTo256(picture.palette));
        QCOMPARE(stored.indices.toHex(), picture.indices.toHex());
    }

    // XYZ to PNG keeps an indexed PNG of the same palette and indices, and back to XYZ gives
    // the same bytes.
    void xyzThroughPngKeepsItsBytes()
    {
        QTemporaryDir dir;
        const QString start = dir.filePath("start.xyz"), png = dir.filePath("middle.png"), back = dir.filePath("back.xyz");
        Body body = patternBody(13, 7);
        body.palette[200] = body.palette[3];
        body.indices[5] = char(200);
        body.indices[6] = char(3);
        writeFile(start, file(body, zlibStream(body.bytes(), 9)));
        QCOMPARE(runTool({start, png}).exitCode, 0);
        const QImage middle(png);
        QCOMPARE(middle.format(), QImage::Format_Indexed8);
        QCOMPARE(middle.colorTable(), body.palette);
        QCOMPARE(middle.pixelIndex(5, 0), 200);
        QCOMPARE(runTool({png, back}).exitCode, 0);
        const Stored stored = storedXYZ(back);
        QCOMPARE(stored.palette, body.palette);
        QCOMPARE(stored.indices, body.indices);
    }

    // --transparent moves a colour's entry to index 0 with the indices following, or puts
    // the transparent pixels there; what cannot be done is said on standard error.
    void transparentColourAtIndexZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QRgb>>("palette");  // the first entries written
        QTest::addColumn<QByteArray>("indices");   // hex
        QTest::addColumn<QString>("warning");      // after "<input>: warning: ", empty for none

        const Indexed d = withDuplicates();
        const QByteArray png = palettePng(d, 2);
        const QRgb red = d.palette[0], green = d.palette[1], blue = d.palette[2];
        const QByteArray asIs = d.indices.toHex();
        QTest::newRow("no option: as read") << "d.png" << png << QStringList{} << d.palette << asIs << QString();
        QTest::newRow("colour: its first entry swaps with 0")
            << "d.png" << png << QStringList{"--transparent", "#0AC80A"} << QList<QRgb>{green, red, blue, green}
            << QByteArray("010002030100020301000302000101") << QString();
        QTest::newRow("colour already at 0") << "d.png" << png << QStringList{"--transparent", "#c80a0a"} << d.palette
                                              << asIs << QString();
        QTest::newRow("auto: the bottom-left pixel's colour, first entry")
            << "d.png" << png << QStringList{"--transparent", "auto"} << QList<QRgb>{green, red, blue, green}
            << QByteArray("010002030100020301000302000101") << QString();
        QTest::newRow("colour that does not occur")
            << "d.png" << png << QStringList{"--transparent", "#123456"} << d.palette << asIs
            << "the colour #123456 does not occur in the picture; its palette stays as it is";
        QTest::newRow("alpha on an opaque picture")
            << "d.png" << png << QStringList{"--transparent", "alpha"} << d.palette << asIs
            << "the picture has no transparent parts; its palette stays as it is";

        QByteArray argb;
        {
            QBuffer buffer(&argb);
            buffer.open(QIODevice::WriteOnly);
            withTransparentParts().save(&buffer, "PNG");
        }
        const QRgb magenta = qRgb(255, 0, 255);
        QTest::newRow("alpha: index 0 of a colour the picture does not use")
            << "t.png" << argb << QStringList{"--transparent", "alpha"}
            << QList<QRgb>{magenta, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255)}
            << QByteArray("010002030200") << QString();
        QTest::newRow("alpha with --key-colour")
            << "t.png" << argb << QStringList{"--transparent", "alpha", "--key-colour", "#00ff00"}
            << QList<QRgb>{qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255)}
            << QByteArray("010002030200") << QString();
        QTest::newRow("alpha without --transparent: lost, and said")
            << "t.png" << argb << QStringList{}
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255), qRgb(9, 9, 9)}
            << QByteArray("000102030204")
            << "the picture has transparent parts, and XYZ keeps no alpha: they are written in their own colours "
               "(--transparent alpha puts them at index 0)";

        Indexed translucent = d;
        translucent.palette[2] = qRgba(10, 10, 200, 0);
        QTest::newRow("alpha of a palette png: entries keep their order behind 0")
            << "p.png" << palettePng(translucent, 2) << QStringList{"--transparent", "alpha"}
            << QList<QRgb>{magenta, red, green, green} << QByteArray("010200030102000301020300020101") << QString();
    }

    void transparentColourAtIndexZero()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QList<QRgb>, palette);
        QFETCH(QByteArray, indices);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString input = dir.filePath(name), output = dir.filePath("out.xyz");
        writeFile(input, bytes);
        const Run run = runTool(QStringList{input, output} + options);
        QCOMPARE(run.err, warning.isEmpty() ? QString() : input + ": warning: " + warning + "\n");
        QCOMPARE(run.exitCode, 0);
        const Stored stored = storedXYZ(output);
        QCOMPARE(stored.palette.first(palette.size()), palette);
        QCOMPARE(stored.indices.toHex(), indices);
    }

    // 256 opaque colours and transparent parts need 257 entries: refused unless --quantize,
    // which keeps index 0 for the transparent pixels alone.
    void alphaPictureOf257EntriesNeedsQuantize()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png"), xyz = dir.filePath("many.xyz");
        QImage image(32, 9, QImage::Format_ARGB32);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, y == 8 ? qRgba(0, 0, 0, 0) : qRgb(x * 8, y * 32, 77));
        QVERIFY(image.save(png));
        const Run refused = runTool({png, xyz, "--transparent", "alpha"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, png + ": The image has more than 255 colours besides its transparent parts, and an XYZ "
                                    "file holds 256 with index 0 for them; convert with --quantize to reduce them\n");
        QVERIFY(!QFile::exists(xyz));

        QCOMPARE(runTool({png, xyz, "--transparent", "alpha", "--quantize"}).exitCode, 0);
        const Stored stored = storedXYZ(xyz);
        for (int i = 0; i < stored.indices.size(); ++i)
            QCOMPARE(stored.indices[i] == 0, i >= 8 * 32);
        QVERIFY(!stored.palette.mid(1).contains(stored.palette[0]));
    }

    void ditherReachesTheQuantizer()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png");
        QVERIFY(manyColors().save(png));
        QByteArray written[2];
        for (int level : {0, 1}) {
            const QString xyz = dir.filePath(QString("dither-%1.xyz").arg(level));
            QCOMPARE(runTool({png, xyz, "--quantize", "--dither", QString::number(level)}).exitCode, 0);
            written[level] = storedXYZ(xyz).indices;
        }
        QVERIFY(written[0] != written[1]);
    }

    // The bytes decide the reader: a PNG named .xyz converts with a warning naming PNG; a file
    // that no reader takes fails with its reader's message, as it always did.
    void contentDecidesTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("err"); // lines, each after "<input>: "

        const QString asPng = "warning: the file holds a PNG picture, whatever its name says; it is read as PNG";
        QTest::newRow("png named .xyz") << "png-named-xyz.xyz" << palettePng(withDuplicates(), 2) << 0
                                        << QStringList{asPng};
        QTest::newRow("bmp named .png")
            << "bmp.png" << paletteBmp(withDuplicates()) << 0
            << QStringList{"warning: the file holds a BMP picture, whatever its name says; it is read as BMP"};
        QTest::newRow("png cut short, named .xyz")
            << "cut.xyz" << palettePng(withDuplicates(), 2).left(30) << 1
            << QStringList{asPng, "This \"Portable Network Graphics\" image is invalid because the decoder found an "
                                  "unexpected end of the file."};
        QTest::newRow("neither, named .xyz") << "plain.xyz" << QByteArray("not a picture") << 1
                                             << QStringList{"Invalid XYZ file: defective file header"};
    }

    void contentDecidesTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, exitCode);
        QFETCH(QStringList, err);
        QTemporaryDir dir;
        const QString input = dir.filePath(name), output = dir.filePath("out.png");
        writeFile(input, bytes);
        const Run run = runTool({input, output});
        QString expected;
        for (const QString& line : err)
            expected += input + ": " + line + "\n";
        QCOMPARE(run.err, expected);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(QImage(output).colorTable(), withDuplicates().palette);
    }

    // A bitmap's alpha channel reaches the PNG output; a 32-bit bitmap without an alpha mask stays opaque.
    void bitmapAlphaReachesPng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QRgb>>("pixels"); // bottom row first

        // Two pixels, each as B G R A bytes, and what they are.
        const QByteArray twoPixels = QByteArray::fromHex("102030ff40506000");
        QTest::newRow("v4 bitfields with an alpha mask")
            << bmpFile(2, 1, 32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, twoPixels)
            << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(0x60, 0x50, 0x40, 0)};
        QTest::newRow("v5 rgb with an alpha mask")
            << bmpFile(2, 1, 32, 0, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, twoPixels)
            << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(0x60, 0x50, 0x40, 0)};
        QTest::newRow("16-bit 1-5-5-5 with an alpha mask")
            << bmpFile(2, 1, 16, 3, 108, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, QByteArray::fromHex("1f80e003"))
            << QList<QRgb>{qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 0)};
        QTest::newRow("32-bit info header: no alpha")
            << bmpFile(2, 1, 32, 0, 40, {}, {}, twoPixels)
            << QList<QRgb>{qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)};
    }

    void bitmapAlphaReachesPng()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRgb>, pixels);
        QTemporaryDir dir;
        const QString bmp = dir.filePath("alpha.bmp"), png = dir.filePath("alpha.png");
        writeFile(bmp, bytes);
        const Run run = runTool({bmp, png});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.pixel(0, 0), pixels[0]);
        QCOMPARE(written.pixel(1, 0), pixels[1]);
    }
};

QTEST_GUILESS_MAIN(TestConverter)
#include "test_converter.moc"
