// The XYZ image plugin as Qt applications use it: QImageReader and QImageWriter find it by its
// key and by content, read files on random-access and on sequential devices, answer size and
// format from the header, honour the allocation limit and write what they are given exactly.

#include "qtplugin/xyzhandler.h"
#include "tests/qtbytes.h"
#include "tests/sequentialbuffer.h"
#include "tests/xyzfixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>


using namespace XYZFixtures;

namespace {

enum class Device { File, Sequential };

// Reads bytes through QImageReader from a file in dir or from a sequential device; the
// format is found by content (the file is named .bin).
struct ReadResult {
    QImage image;
    QString readerError;
};

ReadResult readThroughQt(const QByteArray& bytes, Device device, const QString& dir)
{
    ReadResult result;
    if (device == Device::File) {
        QFile file(dir + "/picture.bin");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return result;
        file.close();
        QImageReader reader(file.fileName());
        result.image = reader.read();
        result.readerError = reader.errorString();
    } else {
        SequentialBuffer buffer(bytes);
        QImageReader reader(&buffer);
        result.image = reader.read();
        result.readerError = reader.errorString();
    }
    return result;
}

QByteArray writeThroughQt(const QImage& image, int quality = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "xyz");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return buffer.data();
}

QImage readBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "xyz").read();
}

// The pixels of an image as 0xffRRGGBB, for comparing images of different formats.
QImage opaqueColors(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestXYZPlugin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsFiles_data();
    void readsFiles();
    void answersSizeWithoutInflating();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void errorStringNamesTheCause_data();
    void errorStringNamesTheCause();
    void honoursAllocationLimit_data();
    void honoursAllocationLimit();
    void writesAndReadsBack_data();
    void writesAndReadsBack();
    void keepsIndicesAndPalette_data();
    void keepsIndicesAndPalette();
    void refusesMoreThan256Colors();
    void qualityChoosesTheLevel();
    void findsTheFormatByContent();

private:
    QTemporaryDir dir_;
};

void TestXYZPlugin::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The plugin as built, not any installed copy.
    QCoreApplication::setLibraryPaths({QStringLiteral(VISTREL_PLUGIN_DIR)});
    QVERIFY2(QImageReader::supportedImageFormats().contains("xyz"), "plugin not found");
    QVERIFY(QImageWriter::supportedImageFormats().contains("xyz"));
    QVERIFY(QImageReader::supportedMimeTypes().contains("image/x-xyz"));
}

void TestXYZPlugin::readsFiles_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("level");   // -2: stored blocks of 100 bytes
    QTest::addColumn<Device>("device");
    const struct { const char* name; int width, height, level; } files[] = {
        {"1 x 1, level 9", 1, 1, 9},
        {"3 x 2, rows padded, level 6", 3, 2, 6},
        {"641 x 7, level 1", 641, 7, 1},
        {"97 x 131, stored blocks of 100 bytes", 97, 131, -2},
        {"300 x 300, several reads of the device", 300, 300, 0},
    };
    for (const auto& f : files) {
        for (Device device : {Device::File, Device::Sequential}) {
            QTest::addRow("%s, %s", f.name, device == Device::File ? "file" : "sequential")
                << f.width << f.height << f.level << device;
        }
    }
}

void TestXYZPlugin::readsFiles()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, level);
    QFETCH(Device, device);
    const Body body = patternBody(width, height, quint32(width * 7 + height));
    const QByteArray stream = level == -2 ? storedStream(body.bytes(), 100) : zlibStream(body.bytes(), level);

    const ReadResult read = readThroughQt(file(body, stream), device, dir_.path());
    QCOMPARE(read.image.format(), QImage::Format_Indexed8);
    QCOMPARE(read.image.size(), QSize(width, height));
    QCOMPARE(read.image.colorTable(), body.palette);
    for (int y = 0; y < height; ++y) {
        const QByteArray row(reinterpret_cast<const char*>(read.image.constScanLine(y)), width);
        QCOMPARE(row, body.indices.mid(qsizetype(y) * width, width));
    }
}

// A header promising 5000 x 3000 before a body that is no zlib stream: size and format come
// from the header alone; only reading the pixels meets the bad body.
void TestXYZPlugin::answersSizeWithoutInflating()
{
    QByteArray bytes = header(5000, 3000) + QByteArray(64, '\x55');
    SequentialBuffer buffer(bytes);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("xyz"));
    QCOMPARE(reader.size(), QSize(5000, 3000));
    QCOMPARE(reader.imageFormat(), QImage::Format_Indexed8);
    QTest::ignoreMessage(QtWarningMsg, "damaged compressed data (zlib: incorrect header check)");
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.error(), QImageReader::InvalidDataError);
}

void TestXYZPlugin::refusesHostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const Body body = patternBody(40, 30);
    const QByteArray good = file(body, zlibStream(body.bytes(), 9));
    const QByteArray stored = file(body, storedStream(body.bytes()));
    QByteArray badAdler = good;
    badAdler[badAdler.size() - 1] = char(badAdler.back() ^ 1);

    const QString length = "invalid XYZ file: its length does not match the picture (cut short, or data after it)";
    QTest::newRow("header cut after the width") << header(40, 30).left(6) << "invalid XYZ file: damaged or missing header";
    QTest::newRow("deflate data broken") << header(40, 30) + QByteArray("\x78\x9c\xff\xff\xff", 5)
                                         << "damaged compressed data (zlib: invalid block type)";
    QTest::newRow("Adler-32 wrong") << badAdler << "damaged compressed data (zlib: incorrect data check)";
    QTest::newRow("body ends within the palette")
        << header(40, 30) + zlibStream(body.bytes().left(700), 9) << "invalid XYZ file: the palette is cut short";
    QTest::newRow("body ends before the last pixel") << header(40, 30) + zlibStream(body.bytes().chopped(1), 9) << length;
    QTest::newRow("file cut within the stream") << stored.left(stored.size() / 2) << length;
    QTest::newRow("140,000 bytes after the stream") << good + QByteArray(140000, 't') << length;
    QTest::newRow("65535 x 65535 from 20 bytes") << header(65535, 65535) + QByteArray(12, '\0')
                                                 << "the image is too large (65535 x 65535)";
    QTest::newRow("width 0") << file(patternBody(0, 5), zlibStream(patternBody(0, 5).bytes(), 9))
                             << "XYZ file without pixels: width or height is 0";
}

// Every failure reaches the application as a failed read with Qt's own text, and the failure's
// English text naming its cause as the plugin's warning, on both kinds of device.
void TestXYZPlugin::refusesHostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    for (Device device : {Device::File, Device::Sequential}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        SequentialBuffer sequential(bytes);
        QImageReader reader(device == Device::File ? static_cast<QIODevice*>(&buffer) : &sequential, "xyz");
        QTest::ignoreMessage(QtWarningMsg, message.toUtf8().constData());
        QVERIFY(reader.read().isNull());
        QCOMPARE(reader.error(), QImageReader::InvalidDataError);
    }
}

// The handler's errorString() is the text of the warning: English, naming the cause, not the
// window's stored message ("Fehler", "Systemressourcen erschöpft.").
void TestXYZPlugin::errorStringNamesTheCause_data()
{
    refusesHostileFiles_data();
}

void TestXYZPlugin::errorStringNamesTheCause()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    XYZHandler handler;
    handler.setDevice(&buffer);
    QImage image;
    QTest::ignoreMessage(QtWarningMsg, message.toUtf8().constData());
    QVERIFY(!handler.read(&image));
    QCOMPARE(handler.errorString(), message);
}

void TestXYZPlugin::honoursAllocationLimit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("reads");
    // A limit of 1 MiB: rows of Indexed8 are padded to 4 bytes.
    QTest::newRow("1024 x 1024 fits exactly") << 1024 << 1024 << true;
    QTest::newRow("1024 x 1025 is one row over") << 1024 << 1025 << false;
    QTest::newRow("1021 x 1024 fits with padding") << 1021 << 1024 << true;
    QTest::newRow("1025 x 1023: padding takes it over") << 1025 << 1023 << false;
}

void TestXYZPlugin::honoursAllocationLimit()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, reads);
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const Body body = patternBody(width, height);
    const QByteArray bytes = file(body, zlibStream(body.bytes(), 1));
    if (!reads)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("the image is too large (%1 x %2)").arg(width).arg(height)));
    const QImage image = readBytes(bytes);
    QImageReader::setAllocationLimit(before);
    QCOMPARE(!image.isNull(), reads);
}

void TestXYZPlugin::writesAndReadsBack_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("width");
    const QImage::Format formats[] = {
        QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8, QImage::Format_RGB32,
        QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16,
        QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGBX8888, QImage::Format_RGBA8888,
        QImage::Format_RGB555, QImage::Format_RGB444, QImage::Format_Grayscale8, QImage::Format_Grayscale16,
        QImage::Format_RGBX64, QImage::Format_RGBA64, QImage::Format_A2RGB30_Premultiplied,
    };
    for (QImage::Format format : formats) {
        for (int width : {1, 3, 321, 641})
            QTest::addRow("format %d, %d wide", int(format), width) << format << width;
    }
}

// Up to 200 colours of a gradient, converted into the format under test: what that format holds
// is what must come back.
void TestXYZPlugin::writesAndReadsBack()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, width);
    QImage source(width, 13, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < width; ++x)
        {
            const int k = (x * 7 + y * 3) % 200;
            source.setPixel(x, y, qRgb(k, (k * 37) & 255, 255 - k));
        }
    }
    const QImage image = source.convertToFormat(format);

    const QByteArray bytes = writeThroughQt(image);
    QVERIFY(!bytes.isEmpty());
    const QImage back = readBytes(bytes);
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(opaqueColors(back), opaqueColors(image));
}

void TestXYZPlugin::keepsIndicesAndPalette_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("two entries") << 2;
    QTest::newRow("17 entries with duplicates") << 17;
    QTest::newRow("256 entries with duplicates") << 256;
}

// Duplicate entries and indices pointing at them survive: the indices are written as they are,
// not looked up from colours. Entries beyond the table come back black.
void TestXYZPlugin::keepsIndicesAndPalette()
{
    QFETCH(int, entries);
    QList<QRgb> table;
    for (int i = 0; i < entries; ++i)
        table.append(i % 3 == 2 ? table[i - 1] : qRgb(i, 255 - i, (i * 7) & 255));
    QImage image(37, 11, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar((x * 5 + y * 3) % entries);
    }

    const QImage back = readBytes(writeThroughQt(image));
    QList<QRgb> expected = table;
    expected.resize(256, qRgb(0, 0, 0));
    QCOMPARE(back.colorTable(), expected);
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(QByteArrayView(back.constScanLine(y), 37), QByteArrayView(image.constScanLine(y), 37));
}

void TestXYZPlugin::refusesMoreThan256Colors()
{
    QImage image(257, 2, QImage::Format_RGB32);
    for (int x = 0; x < 257; ++x) {
        image.setPixel(x, 0, qRgb(x & 255, x >> 8, 0));
        image.setPixel(x, 1, qRgb(0, 0, 0));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "xyz");
    QTest::ignoreMessage(QtWarningMsg, "XYZ holds at most 256 colours: the image has more");
    QVERIFY(!writer.write(image));
    QVERIFY(!writer.errorString().isEmpty());

    image.setPixel(256, 0, qRgb(0, 0, 0));
    QVERIFY(!writeThroughQt(image).isEmpty());
}

// Quality 0 stores the body (the file is at least as long as the indices); 100 and the default
// (level 9) compress the same picture to the same bytes. Between, the level is rounded: 6 is
// level 0.54, level 1, which compresses; 5 is level 0.45, level 0, which stores.
void TestXYZPlugin::qualityChoosesTheLevel()
{
    const QImage picture = compressiblePicture();
    const QByteArray stored = writeThroughQt(picture, 0);
    const QByteArray best = writeThroughQt(picture, 100);
    QVERIFY(stored.size() >= 8 + 768 + picture.width() * picture.height());
    QCOMPARE(firstBlockType(stored), 0);
    const QByteArray six = writeThroughQt(picture, 6);
    QVERIFY(firstBlockType(six) != 0);
    QVERIFY2(six.size() < stored.size() / 10, qPrintable(QString::number(six.size())));
    QCOMPARE(writeThroughQt(picture, 5), stored);
    QVERIFY(best.size() < stored.size() / 10);
    QCOMPARE(writeThroughQt(picture), best);
    QCOMPARE(recordedLevelBits(best), 3);
    QCOMPARE(recordedLevelBits(writeThroughQt(picture, 50)), 1);
}

// The name does not decide: XYZ bytes named .png are read as XYZ, PNG bytes named .xyz as PNG.
void TestXYZPlugin::findsTheFormatByContent()
{
    const QString xyzAsPng = dir_.filePath("picture.png");
    const QString pngAsXyz = dir_.filePath("picture.xyz");
    QFile xyz(xyzAsPng);
    QVERIFY(xyz.open(QIODevice::WriteOnly));
    xyz.write(exampleFile());
    xyz.close();
    QVERIFY(QImage(2, 1, QImage::Format_RGB32).save(pngAsXyz, "png"));

    QImageReader first(xyzAsPng);
    QCOMPARE(first.format(), QByteArray("xyz"));
    QCOMPARE(first.read().size(), QSize(2, 1));
    QImageReader second(pngAsXyz);
    QCOMPARE(second.format(), QByteArray("png"));
    QCOMPARE(second.read().size(), QSize(2, 1));
}

QTEST_GUILESS_MAIN(TestXYZPlugin)
#include "test_xyzplugin.moc"
