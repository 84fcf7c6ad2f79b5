#include "base/exceptions.h"
#include "base/memorystream.h"
#include "formats/xyz/xyzreader.h"
#include "kinds/bitmap.h"
#include "kinds/xyzimage.h"
#include "raster/imagelimits.h"
#include "tests/expectfailure.h"
#include "tests/qtbytes.h"
#include "tests/xyzfixtures.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#endif

using namespace XYZFixtures;

Q_DECLARE_METATYPE(XYZFixtures::Body)

namespace {

const QString HeaderText = QStringLiteral("Invalid XYZ file: defective file header");
const QString PaletteText = QStringLiteral("Invalid XYZ file: defective color palette");
const QString FileSizeText = QStringLiteral("Invalid XYZ file: defective file length");
const QString WriteText = QStringLiteral("Failed writing XYZ file to hard disk or memory");

// The reader fetches the file in chunks of this many bytes from offset 8, after the header.
constexpr qsizetype ChunkBytes = 65536;

// The body of an image height rows high whose zlib stream of stored blocks (storedStream(): 6
// bytes of header and check, 5 per block of up to 65,535 bytes) is exactly streamBytes long.
Body bodyForStreamLength(qsizetype streamBytes, int height = 1)
{
    qsizetype blocks = 1;
    while (streamBytes - 6 - 5 * blocks > 65535 * blocks)
        ++blocks;
    const qsizetype pixels = streamBytes - 6 - 5 * blocks - 768;
    const Body body = patternBody(int(pixels / height), height, quint32(streamBytes));
    if (pixels % height != 0 || storedStream(body.bytes()).size() != streamBytes)
        qFatal("no body of %d rows gives a stream of %lld bytes", height, qlonglong(streamBytes));
    return body;
}

QList<QRgb> paletteOf(const RasterImage& image)
{
    return QList<QRgb>(image.palette.begin(), image.palette.end());
}

QByteArray rowOf(const RasterImage& image, int y)
{
    return QByteArray(reinterpret_cast<const char*>(image.row(y)), image.width());
}

QByteArray withByteFlipped(QByteArray bytes, qsizetype offset)
{
    bytes[offset] = char(bytes[offset] ^ 0x5A);
    return bytes;
}

std::unique_ptr<TXYZImage> load(const QByteArray& file)
{
    auto image = std::make_unique<TXYZImage>();
    TMemoryStream stream(bytesOf(file));
    image->loadFromStream(stream);
    return image;
}

QByteArray save(const TXYZImage& image)
{
    TMemoryStream stream;
    image.saveToStream(stream);
    return qbytes(stream.bytes());
}

// A memory stream that takes only the first limit bytes written to it.
class RefusingStream : public TMemoryStream {
public:
    explicit RefusingStream(qint64 limit) : limit_(limit) {}
    std::int64_t write(const void* buffer, std::int64_t count) override
    {
        const std::int64_t room = std::max<std::int64_t>(0, limit_ - size());
        return TMemoryStream::write(buffer, std::min(count, room));
    }

private:
    qint64 limit_;
};

// The image holds the body's size, palette and pixel colours; a body with a side of 0 gives an
// empty bitmap that keeps the other side.
void compareWithBody(const TXYZImage& image, const Body& body)
{
    QCOMPARE(image.palette(), body.palette);
    QCOMPARE(image.width(), body.width);
    QCOMPARE(image.height(), body.height);
    QCOMPARE(image.empty(), body.indices.isEmpty());
    for (int y = 0; y < body.height; ++y) {
        for (int x = 0; x < body.width; ++x) {
            if (image.pixel(x, y) != body.color(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
}

} // namespace

class TestXYZ : public QObject {
    Q_OBJECT

private slots:
    void exampleReadsAsTwoPixels()
    {
        const QByteArray file = exampleFile();
        QCOMPARE(file.size(), 789);
        QCOMPARE(file.right(4), QByteArray("\xF4\x82\x02\xFF", 4));
        const auto image = load(file);
        QCOMPARE(image->width(), 2);
        QCOMPARE(image->height(), 1);
        QCOMPARE(image->pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image->pixel(1, 0), qRgb(0, 0, 0));
    }

    void writerWritesTheExampleByteForByte()
    {
        QCOMPARE(save(*load(exampleFile())), exampleFile());
    }

    void sideOf0WritesBackByteForByte_data()
    {
        QTest::addColumn<Body>("body");
        for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}})
            QTest::addRow("%d x %d", w, h) << patternBody(w, h);
    }

    // The header keeps its size, the palette follows, and there is no pixel byte.
    void sideOf0WritesBackByteForByte()
    {
        QFETCH(Body, body);
        const QByteArray bytes = file(body, storedStream(body.bytes()));
        const auto image = load(bytes);
        QCOMPARE(QSize(image->width(), image->height()), QSize(body.width, body.height));
        QVERIFY(image->empty());
        QCOMPARE(save(*image), bytes);
    }

    void readerStopsAfterTheConsumedBytes()
    {
        TMemoryStream stream(bytesOf(exampleFile() + QByteArray(10, 'x')));
        TXYZImage image;
        image.loadFromStream(stream);
        QCOMPARE(stream.position(), 789);
    }

    void loads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Body>("body");

        const Body example = exampleBody();
        QTest::newRow("example with 10 bytes appended (799)") << exampleFile() + QByteArray(10, '\0') << example;
        const Body wide = patternBody(65535, 1);
        QTest::newRow("width FF FF is 65,535") << file(wide, zlibStream(wide.bytes(), 9)) << wide;
        for (auto [w, h] : {std::pair{0, 7}, std::pair{7, 0}}) {
            Body empty = patternBody(w, h);
            QTest::addRow("%d x %d, the palette alone", w, h) << file(empty, storedStream(empty.bytes())) << empty;
        }
        {
            // More data than the palette and the pixels: inflated for the check, which holds.
            const Body b = patternBody(5, 3);
            QTest::newRow("surplus data and its right check")
                << file(b, storedStream(b.bytes() + QByteArray(40, '\7'))) << b;
            // The stream's end runs past the end of the file: the pixels are whole.
            QTest::newRow("check cut off by the end of the file") << file(b, storedStream(b.bytes()).chopped(2)) << b;
            const QByteArray notLast = storedStream(b.bytes() + QByteArray(1, '\0'), b.bytes().size());
            QTest::newRow("last block cut off by the end of the file")
                << file(b, notLast.left(2 + 5 + b.bytes().size())) << b;
            QTest::newRow("surplus data as large as the body and its right check")
                << file(b, zlibStream(b.bytes() + QByteArray(b.bytes().size(), '\0'), 9)) << b;
        }
        {
            // Stream ends at offset 70,000: the second chunk (to 131,080) reaches the file's end.
            const Body b = bodyForStreamLength(70000 - 8, 8);
            const QByteArray f = file(b, storedStream(b.bytes()));
            QTest::newRow("stream to 70,000 and 1,000 bytes appended (71,000)") << f + QByteArray(1000, '\1') << b;
        }
        {
            // The first fetch reaches the end of a file of 8 + 65,536 bytes, whatever follows the
            // zlib stream.
            const QByteArray example = exampleFile();
            QTest::newRow("stream in the first chunk, file of 65,544 bytes")
                << example + QByteArray(8 + ChunkBytes - example.size(), '\x5A') << exampleBody();
        }
        {
            // Entries 5 and 7 hold the same colour; each pixel keeps its own.
            Body b = patternBody(3, 2);
            b.palette[7] = b.palette[5];
            b.indices = QByteArray("\x05\x07\x05\x07\x07\x00", 6);
            QTest::newRow("duplicate palette entries") << file(b, storedStream(b.bytes())) << b;
        }
        for (int level : {1, 6, 9}) {
            const Body b = patternBody(301, 157, quint32(level));
            QTest::addRow("written by zlib at level %d", level) << file(b, zlibStream(b.bytes(), level)) << b;
        }
    }

    void loads()
    {
        QFETCH(QByteArray, file);
        QFETCH(Body, body);
        compareWithBody(*load(file), body);

        // Read as indices: the file's own index of every pixel, duplicate entries included.
        TMemoryStream indices(bytesOf(file));
        const RasterImage decoded = XYZReader::read(indices);
        QCOMPARE(paletteOf(decoded), body.palette);
        QCOMPARE(QSize(decoded.width(), decoded.height()), QSize(body.width, body.height));
        QCOMPARE(decoded.hasPixels(), !body.indices.isEmpty());
        if (!decoded.hasPixels())
            return;
        QCOMPARE(decoded.layout(), PixelLayout::Indexed8);
        for (int y = 0; y < body.height; ++y)
            QCOMPARE(rowOf(decoded, y), body.indices.mid(qsizetype(y) * body.width, body.width));
    }

    // Whether a file is inflated whole or in chunks, it reads the same: the same indices, palette
    // and position.
    void wholeAndChunkedReadsAgree_data() { loads_data(); }

    void wholeAndChunkedReadsAgree()
    {
        QFETCH(QByteArray, file);
        TMemoryStream wholeSource(bytesOf(file)), chunkedSource(bytesOf(file));
        const RasterImage whole = XYZReader::read(wholeSource);
        const RasterImage chunked = XYZReader::readChunked(chunkedSource);
        QCOMPARE(wholeSource.position(), chunkedSource.position());
        QCOMPARE(paletteOf(whole), paletteOf(chunked));
        QCOMPARE(QSize(whole.width(), whole.height()), QSize(chunked.width(), chunked.height()));
        for (int y = 0; whole.hasPixels() && y < whole.height(); ++y)
            QCOMPARE(rowOf(whole, y), rowOf(chunked, y));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");

        const QByteArray example = exampleFile();
        QTest::newRow("magic in lower case") << QByteArray("xyz1") + example.mid(4) << "EXYZHeaderError" << HeaderText;
        QTest::newRow("magic XYZ2") << QByteArray("XYZ2") + example.mid(4) << "EXYZHeaderError" << HeaderText;
        // The magic is looked at before the sides: a file that is no XYZ file is not "too large".
        QTest::newRow("magic XYZ2, sides 65535 x 65535")
            << QByteArray("XYZ2\xff\xff\xff\xff", 8) + example.mid(8) << "EXYZHeaderError" << HeaderText;
        for (int n = 0; n <= 7; ++n)
            QTest::addRow("%d bytes", n) << example.left(n) << "EXYZHeaderError" << HeaderText;
        QTest::newRow("only the header") << example.left(8) << "EXYZPaletteError" << PaletteText;
        QTest::newRow("body method 7, not deflate") << withByteFlipped(example, 8) << "ECompressionError" << "Fehler";
        QTest::newRow("wrong header check bits") << example.left(9) + char(0x02) + example.mid(10)
                                                 << "ECompressionError" << "Fehler";
        {
            const Body b = exampleBody();
            const QByteArray cut = storedStream(b.bytes().left(500));
            QTest::newRow("stream of 500 bytes") << file(b, cut) << "EXYZPaletteError" << PaletteText;
            QTest::newRow("stream of 500 bytes, more bytes after it")
                << file(b, cut) + QByteArray(300, '\0') << "EXYZPaletteError" << PaletteText;
        }
        {
            const Body b = patternBody(9, 4);
            const QByteArray short1 = storedStream(b.bytes().chopped(1));
            QTest::newRow("one pixel short") << file(b, short1) << "EXYZFileSizeError" << FileSizeText;
            QTest::newRow("one pixel short, more bytes after it")
                << file(b, short1) + QByteArray(50, '\3') << "EXYZFileSizeError" << FileSizeText;
            QTest::newRow("Adler-32 wrong at the last pixel")
                << withByteFlipped(file(b, storedStream(b.bytes())), 8 + 6 + 768 + 36 + 3)
                << "ECompressionError" << "Fehler";
        }
        {
            // Surplus data in the stream is inflated for its check.
            const Body b = patternBody(5, 3);
            const QByteArray stream = storedStream(b.bytes() + QByteArray(40, '\7'));
            QTest::newRow("surplus data and a wrong check")
                << file(b, withByteFlipped(stream, stream.size() - 1)) << "ECompressionError" << "Fehler";
            // Further data that runs past the end of the file cannot be checked.
            QTest::newRow("surplus data cut off by the end of the file")
                << file(b, stream.chopped(20)) << "EXYZFileSizeError" << FileSizeText;
            // The body in a stored block that is not the last, then a block of the reserved type.
            const QByteArray notLast = storedStream(b.bytes() + QByteArray(1, '\0'), b.bytes().size());
            QTest::newRow("surplus data that is not deflate")
                << file(b, notLast.left(2 + 5 + b.bytes().size()) + QByteArray("\x07\0\0\0\0\0", 6))
                << "ECompressionError" << "Fehler";
            // A rest larger than the palette and the pixels is not inflated on.
            const qsizetype body = b.bytes().size();
            QTest::newRow("surplus data larger than the body")
                << file(b, zlibStream(b.bytes() + QByteArray(body + 1, '\0'), 9)) << "EXYZFileSizeError" << FileSizeText;
            const QByteArray asLarge = zlibStream(b.bytes() + QByteArray(body, '\0'), 9);
            QTest::newRow("surplus data as large as the body, wrong check")
                << file(b, withByteFlipped(asLarge, asLarge.size() - 2)) << "ECompressionError" << "Fehler";
        }
        {
            const Body b = bodyForStreamLength(70000 - 8, 8);
            QTest::newRow("stream to 70,000 and 70,000 bytes appended (140,000)")
                << file(b, storedStream(b.bytes())) + QByteArray(70000, '\1') << "EXYZFileSizeError" << FileSizeText;
        }
        {
            // One byte more than the first fetch reaches: the trailing check sees it.
            const QByteArray example = exampleFile();
            QTest::newRow("stream in the first chunk, file of 65,545 bytes")
                << example + QByteArray(8 + ChunkBytes + 1 - example.size(), '\x5A') << "EXYZFileSizeError"
                << FileSizeText;
        }
        {
            // Surplus beyond the first chunk: without the check's bytes in it, the file is refused.
            const Body b = patternBody(200, 300);
            QTest::newRow("surplus data past the first chunk")
                << file(b, storedStream(b.bytes() + QByteArray(10000, '\0'))) << "EXYZFileSizeError" << FileSizeText;
        }
        {
            // The last pixel is the first chunk's last byte; surplus data and the check follow in
            // the second chunk, where the file ends. Only the split check is fetched for: data
            // there lies past the chunk that held the pixels.
            const Body b = patternBody(65529 - 768, 1);
            const QByteArray stream = storedStream(b.bytes() + QByteArray(40, '\3'), 65535);
            QCOMPARE(stream.indexOf(b.bytes().right(16)) + 16, ChunkBytes);
            QTest::newRow("surplus data in the chunk after the last pixel's")
                << file(b, stream) << "EXYZFileSizeError" << FileSizeText;
        }
        QTest::newRow("65,535 x 65,535 beyond the image bound")
            << header(65535, 65535) + example.mid(8) << "EOutOfResources" << "Systemressourcen erschöpft.";
    }

    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, className);
        QFETCH(QString, message);
        TXYZImage image;
        const qint64 allocatedBefore = ImageLimits::allocatedBytes();
        expectFailure([&] { load(file); }, className, message);
        qint64 wholePosition = -1, chunkedPosition = -2;
        expectFailure(
            [&] {
                TMemoryStream stream(bytesOf(file));
                try {
                    XYZReader::read(stream);
                } catch (...) {
                    wholePosition = stream.position();
                    throw;
                }
            },
            className, message);
        expectFailure(
            [&] {
                TMemoryStream stream(bytesOf(file));
                try {
                    XYZReader::readChunked(stream);
                } catch (...) {
                    chunkedPosition = stream.position();
                    throw;
                }
            },
            className, message);
        QCOMPARE(wholePosition, chunkedPosition);
        if (className == "EXYZHeaderError" || className == "EOutOfResources")
            QCOMPARE(ImageLimits::allocatedBytes(), allocatedBefore);
    }

    // A damaged stream never loads as a wrong picture: every bit of a small file's zlib stream
    // flipped in turn gives a failure of the format's own or exactly the original picture, read
    // either way. Many flips still yield a palette and pixels, wrong ones, before the stream's end.
    void everyFlippedBitFailsOrChangesNothing()
    {
        Body b;
        b.width = 24;
        b.height = 16;
        b.palette = patternBody(1, 1).palette;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x)
                b.indices.append(char(x == y ? 7 : (x / 4 + y / 3) % 5));
        }
        const QByteArray original = file(b, zlibStream(b.bytes(), 9));
        const QSet<QString> formatFailures{"ECompressionError", "EXYZPaletteError", "EXYZFileSizeError"};
        int failed = 0, loaded = 0;
        for (qsizetype bit = 8 * 8; bit < original.size() * 8; ++bit) {
            QByteArray damaged = original;
            damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
            for (const bool whole : {true, false}) {
                TMemoryStream stream(bytesOf(damaged));
                RasterImage decoded;
                const std::optional<RaisedFailure> failure = failureOf([&] {
                    decoded = whole ? XYZReader::read(stream) : XYZReader::readChunked(stream);
                });
                const QString where = QStringLiteral("bit %1, read %2").arg(bit).arg(whole ? "whole" : "in chunks");
                if (failure) {
                    QVERIFY2(formatFailures.contains(failure->className), qPrintable(where + ": " + failure->className));
                    ++failed;
                    continue;
                }
                ++loaded;
                QVERIFY2(paletteOf(decoded) == b.palette, qPrintable(where + ": another palette"));
                for (int y = 0; y < b.height; ++y)
                    QVERIFY2(rowOf(decoded, y) == b.indices.mid(y * b.width, b.width), qPrintable(where + ": other pixels"));
            }
        }
        QVERIFY(failed > 0);
        QVERIFY(loaded > 0); // the bits that pad the last block to a whole byte are not read
    }

    // The end of the first chunk falls inside the Adler-32: the rest of the check is fetched and
    // verified, so a right check loads and a wrong one fails as any wrong check does.
    void adler32SplitByTheChunkEnd_data()
    {
        QTest::addColumn<int>("beyond");       // check bytes past the end of the first chunk
        QTest::addColumn<bool>("rightCheck");
        QTest::addColumn<qsizetype>("appended");
        QTest::addColumn<QString>("className"); // empty: loads
        QTest::addColumn<QString>("message");
        for (int beyond : {1, 2, 3}) {
            QTest::addRow("%d byte(s) beyond, right check loads", beyond) << beyond << true << qsizetype(0) << "" << "";
            QTest::addRow("%d byte(s) beyond, wrong check", beyond)
                << beyond << false << qsizetype(0) << "ECompressionError" << "Fehler";
        }
        QTest::newRow("2 bytes beyond, file goes on past the next chunk")
            << 2 << true << qsizetype(70000) << "EXYZFileSizeError" << FileSizeText;
    }

    void adler32SplitByTheChunkEnd()
    {
        QFETCH(int, beyond);
        QFETCH(bool, rightCheck);
        QFETCH(qsizetype, appended);
        QFETCH(QString, className);
        QFETCH(QString, message);
        const Body b = bodyForStreamLength(ChunkBytes + beyond);
        QByteArray f = file(b, storedStream(b.bytes()));
        QCOMPARE(f.size() - 8 - ChunkBytes, qsizetype(beyond));
        if (!rightCheck)
            f = withByteFlipped(f, f.size() - 1);
        f += QByteArray(appended, '\0');
        if (className.isEmpty())
            compareWithBody(*load(f), b);
        else
            expectFailure([&] { load(f); }, className, message);
    }

    // CompressionLevel reaches zlib: level none stores the data (more bytes than the pixels),
    // fastest and maximum shrink it, each in its own way, and the zlib header records the level.
    void compressionLevelReachesZlib()
    {
        TXYZImage image;
        image.setImage(compressiblePicture());
        const qsizetype pixels = qsizetype(image.width()) * image.height();
        QByteArray written[3];
        const TCompressionLevel levels[3] = {TCompressionLevel::None, TCompressionLevel::Fastest, TCompressionLevel::Max};
        for (int i = 0; i < 3; ++i) {
            image.CompressionLevel = levels[i];
            written[i] = save(image);
            QCOMPARE(load(written[i])->image().convertToFormat(QImage::Format_RGB32), image.image());
        }
        QVERIFY2(written[0].size() > pixels, qPrintable(QString::number(written[0].size())));
        QCOMPARE(uchar(written[0].at(10)) & 0x06, 0x00); // the first deflate block is stored
        QVERIFY2(written[1].size() < pixels, qPrintable(QString::number(written[1].size())));
        QVERIFY2(written[2].size() < pixels, qPrintable(QString::number(written[2].size())));
        QVERIFY(written[1] != written[2]);
        QCOMPARE(recordedLevelBits(written[0]), 0);
        QCOMPARE(recordedLevelBits(written[1]), 0);
        QCOMPARE(recordedLevelBits(written[2]), 3);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("none") << int(TCompressionLevel::None);
        QTest::newRow("fastest") << int(TCompressionLevel::Fastest);
        QTest::newRow("maximum") << int(TCompressionLevel::Max);
    }

    void roundTrip()
    {
        QFETCH(int, level);
        // Large enough that the compressed data fills several output buffers.
        const Body b = patternBody(401, 389, 7);
        auto image = load(file(b, zlibStream(b.bytes(), 6)));
        image->CompressionLevel = TCompressionLevel(level);
        compareWithBody(*load(save(*image)), b);
    }

    void writerOutputReadsBackWhenTheChunkEndSplitsItsCheck()
    {
        // Level 0 streams grow by one byte per pixel: widths around one chunk give every way the
        // end of the first chunk can fall into the Adler-32.
        QSet<qsizetype> bytesBeyondTheChunk;
        for (int width = 64700; width <= 64800; ++width) {
            TXYZImage image;
            image.setImage(QImage(width, 1, QImage::Format_RGB32), patternBody(1, 1).palette);
            const QByteArray bytes = save(image);
            bytesBeyondTheChunk.insert(bytes.size() - 8 - 65536);
            QCOMPARE(load(bytes)->width(), width);
        }
        for (qsizetype beyond : {1, 2, 3})
            QVERIFY(bytesBeyondTheChunk.contains(beyond));
    }

    void writerPalette_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::addColumn<QList<QRgb>>("expectedEntries");
        QTest::addColumn<QImage>("expectedPixels");

        QImage fourColors(3, 2, QImage::Format_RGB32);
        const QRgb red = qRgb(250, 0, 0), blue = qRgb(0, 0, 250), grey = qRgb(90, 90, 90), dark = qRgb(8, 8, 8);
        fourColors.setPixel(0, 0, red);
        fourColors.setPixel(1, 0, blue);
        fourColors.setPixel(2, 0, red);
        fourColors.setPixel(0, 1, grey);
        fourColors.setPixel(1, 1, dark);
        fourColors.setPixel(2, 1, blue);

        QList<QRgb> own{red, blue, grey, dark};
        own.resize(256, qRgb(0, 0, 0));
        QTest::newRow("no palette: its own colours, rest black") << fourColors << QList<QRgb>() << own << fourColors;

        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        QList<QRgb> two{white, black};
        QImage nearestOfTwo = fourColors;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                nearestOfTwo.setPixel(x, y, black);
        two.resize(256, black);
        // Pixels take the nearest existing entry; dark is nearer black (entry 1) than the black
        // filler entries, which come later.
        QTest::newRow("two entries: rest black, unused") << fourColors << QList<QRgb>{white, black} << two << nearestOfTwo;

        QImage many(300, 1, QImage::Format_RGB32);
        for (int x = 0; x < 300; ++x)
            many.setPixel(x, 0, qRgb(x % 256, x / 256 * 255, 0));
        QList<QRgb> cube;
        for (int i = 0; i < 256; ++i)
            cube.append(qRgb(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
        QImage nearestInCube = many;
        for (int x = 0; x < 300; ++x) {
            const QRgb c = many.pixel(x, 0);
            const auto distance = [c](QRgb e) {
                return (qRed(e) - qRed(c)) * (qRed(e) - qRed(c)) + (qGreen(e) - qGreen(c)) * (qGreen(e) - qGreen(c))
                       + (qBlue(e) - qBlue(c)) * (qBlue(e) - qBlue(c));
            };
            nearestInCube.setPixel(x, 0, *std::min_element(cube.begin(), cube.end(), [&](QRgb a, QRgb b) {
                return distance(a) < distance(b);
            }));
        }
        QTest::newRow("no palette, 300 colours: 3-3-2 palette") << many << QList<QRgb>() << cube << nearestInCube;
    }

    void writerPalette()
    {
        QFETCH(QImage, image);
        QFETCH(QList<QRgb>, palette);
        QFETCH(QList<QRgb>, expectedEntries);
        QFETCH(QImage, expectedPixels);
        TXYZImage source;
        source.setImage(image, palette);
        const auto read = load(save(source));
        QCOMPARE(read->palette(), expectedEntries);
        QCOMPARE(read->image().convertToFormat(QImage::Format_RGB32), expectedPixels.convertToFormat(QImage::Format_RGB32));
    }

    void sideBeyond65535IsRefusedBeforeWriting()
    {
        TXYZImage image;
        image.setSize(65536, 1);
        TMemoryStream stream;
        expectFailure([&] { image.saveToStream(stream); }, "EXYZWriteError", WriteText);
        QCOMPARE(stream.size(), 0);
    }

    void writeFailures_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::newRow("magic refused") << qint64(3) << 2 << "EXYZWriteError" << WriteText;
        QTest::newRow("width refused") << qint64(5) << 2 << "EXYZWriteError" << WriteText;
        QTest::newRow("height refused") << qint64(7) << 2 << "EXYZWriteError" << WriteText;
        QTest::newRow("full buffer refused") << qint64(1000) << 300 << "EWriteError" << "Stream-Schreibfehler";
        QTest::newRow("the rest refused at the end") << qint64(100) << 2 << "EWriteError" << "Stream-Schreibfehler";
    }

    void writeFailures()
    {
        QFETCH(qint64, limit);
        QFETCH(int, side);
        QFETCH(QString, className);
        QFETCH(QString, message);
        TXYZImage image;
        image.setImage(QImage(side, side, QImage::Format_RGB32), patternBody(1, 1).palette);
        RefusingStream stream(limit);
        expectFailure([&] { image.saveToStream(stream); }, className, message);
    }

    void alwaysTransparent()
    {
        TXYZImage image;
        image.setTransparent(true);
        image.setTransparent(false);
        QVERIFY(!image.transparentFlag());
        QVERIFY(image.transparent());
    }

    void failedSaveToFileLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("XYZ") << "xyz";
        QTest::newRow("BMP") << "bmp";
    }

    void failedSaveToFileLeavesTheOldFile()
    {
#if defined(Q_OS_UNIX)
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath("picture." + kind);
        const QByteArray old(5000, 'o');
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        std::unique_ptr<TBitmap> image = kind == "xyz" ? std::make_unique<TXYZImage>() : std::make_unique<TBitmap>();
        image->setImage(QImage(300, 300, QImage::Format_RGB32), patternBody(1, 1).palette);

        // The file system takes 20,000 bytes of any file, then refuses.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = 20000;
        setrlimit(RLIMIT_FSIZE, &limited);
        const std::optional<RaisedFailure> failure = failureOf([&] { image->saveToFile(target); });
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(failure);
        QCOMPARE(failure->className, QString("EWriteError"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture." + kind});

        image->saveToFile(target);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture." + kind});
        QVERIFY(QFileInfo(target).size() > 20000);
#else
        QSKIP("the file size limit is a POSIX resource limit");
#endif
    }
};

QTEST_GUILESS_MAIN(TestXYZ)
#include "test_xyz.moc"
