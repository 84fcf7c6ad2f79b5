// Drives the vistrel-xyz executable as a user would: arguments in, files, exit code and
// standard error out.

#include "formats/xyz/xyzimage.h"
#include "platform/memorystream.h"
#include "tests/metafilefixtures.h"
#include "tests/xyzfixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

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
};

QTEST_GUILESS_MAIN(TestConverter)
#include "test_converter.moc"
