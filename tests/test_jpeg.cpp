#include "formats/jpeg/jpegimage.h"
#include "platform/exceptions.h"
#include "platform/memorystream.h"
#include "tests/expectfailure.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr int W = 40;
constexpr int H = 24;

// Smooth colours, so that the lossy round trip stays close.
QImage sourceImage()
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixel(x, y, qRgb(40 + 4 * x, 200 - 6 * y, 100 + 2 * x + 2 * y));
    return image;
}

QByteArray qtJpeg(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qFatal("JPEG fixture not written: %s", qPrintable(writer.errorString()));
    return bytes;
}

// The offset of the first marker segment of the given type (the 0xFF byte), or -1.
qsizetype segment(const QByteArray& jpeg, uchar marker)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        if (uchar(jpeg[pos + 1]) == marker)
            return pos;
        if (uchar(jpeg[pos + 1]) == 0xDA)
            break;
        pos += 2 + qFromBigEndian<quint16>(jpeg.constData() + pos + 2);
    }
    return -1;
}

// The offset halfway through the entropy-coded data of the first scan, which ends at the first
// 0xFF byte that is not followed by a stuffed 0.
qsizetype middleOfFirstScan(const QByteArray& jpeg)
{
    const qsizetype sos = segment(jpeg, 0xDA);
    const qsizetype start = sos + 2 + qFromBigEndian<quint16>(jpeg.constData() + sos + 2);
    qsizetype end = start;
    while (end + 1 < jpeg.size() && !(uchar(jpeg[end]) == 0xFF && jpeg[end + 1] != '\0'))
        ++end;
    return (start + end) / 2;
}

QByteArray patched(QByteArray jpeg, uchar marker, int offset, QByteArray bytes)
{
    const qsizetype at = segment(jpeg, marker);
    if (at < 0)
        qFatal("marker %02x not in the fixture", marker);
    jpeg.replace(at + offset, bytes.size(), bytes);
    return jpeg;
}

// A marker segment: the marker, the big-endian length (counting itself) and the data.
QByteArray markerSegment(uchar marker, const QByteArray& data)
{
    const int length = int(data.size()) + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + data;
}

// A grey progressive JPEG of width x height pixels whose scans, scans of them, each code the
// AC band of every block as end-of-band runs: one Huffman code of one bit, the run of 2^14 to
// 2^15 - 1 blocks in 14 more bits, some twenty bytes per scan however large the picture.
QByteArray manyScans(int width, int height, int scans)
{
    QByteArray file("\xFF\xD8", 2);
    file += markerSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame += char(8);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += QByteArray("\x01\x01\x11\x00", 4);
    file += markerSegment(0xC2, frame);
    QByteArray table("\x10\x01", 2); // AC table 0: one code of length 1, for EOB14 (0xE0)
    table += QByteArray(15, '\0');
    table += char(0xE0);
    file += markerSegment(0xC4, table);

    // The runs of one scan, most significant bit first, 0xFF bytes followed by a stuffed 0.
    QByteArray runs;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 value, int length) {
        bits = bits << length | value;
        count += length;
        while (count >= 8) {
            const char byte = char(bits >> (count - 8));
            runs += byte;
            if (uchar(byte) == 0xFF)
                runs += '\0';
            count -= 8;
        }
    };
    for (qint64 left = qint64((width + 7) / 8) * ((height + 7) / 8); left > 0;) {
        const qint64 run = std::max<qint64>(std::min<qint64>(left, 32767), 16384);
        put(0, 1);
        put(quint32(run - 16384), 14);
        left -= run;
    }
    if (count > 0)
        put((1u << (8 - count)) - 1, 8 - count);
    for (int i = 0; i < scans; ++i)
        file += markerSegment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + runs;
    return file + "\xFF\xD9";
}

using Cmyk = std::array<uchar, 4>;

// A JPEG of 8 x 8 blocks of flat CMYK colours, stored as Adobe stores them (255 = no ink), in
// the JPEG colour space stored (JCS_CMYK or JCS_YCCK), quality 100, no subsampling.
QByteArray cmykJpeg(const QList<Cmyk>& blocks, J_COLOR_SPACE stored)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(8 * blocks.size());
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    QByteArray row(4 * 8 * blocks.size(), '\0');
    for (qsizetype i = 0; i < row.size(); ++i)
        row[i] = char(blocks[i / 32][i % 4]);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rowPointer = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return result;
}

std::unique_ptr<TJPEGImage> loaded(const QByteArray& file)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    TMemoryStream stream(file);
    jpeg->loadFromStream(stream);
    return jpeg;
}

QString jpegError(int code) { return QString("JPEG-Fehler #%1").arg(code); }

void compareClose(const QImage& actual, const QImage& expected, int tolerance)
{
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const bool close = std::abs(qRed(a) - qRed(e)) <= tolerance &&
                               std::abs(qGreen(a) - qGreen(e)) <= tolerance &&
                               std::abs(qBlue(a) - qBlue(e)) <= tolerance && qAlpha(a) == 255;
            QVERIFY2(close, qPrintable(QString("pixel %1,%2: %3 instead of %4")
                                           .arg(x)
                                           .arg(y)
                                           .arg(a, 8, 16)
                                           .arg(e, 8, 16)));
        }
    }
}

} // namespace

class TestJpeg : public QObject {
    Q_OBJECT

private slots:
    void decodesLikeQtsReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("gray");
        QTest::newRow("YCbCr") << qtJpeg(sourceImage()) << false;
        QTest::newRow("YCbCr progressive") << qtJpeg(sourceImage(), true) << false;
        QTest::newRow("grayscale") << qtJpeg(sourceImage().convertToFormat(QImage::Format_Grayscale8)) << true;
    }

    void decodesLikeQtsReader()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, gray);
        const auto jpeg = loaded(file);
        QCOMPARE(jpeg->width(), W);
        QCOMPARE(jpeg->height(), H);
        const QImage& bitmap = jpeg->bitmap();
        QCOMPARE(bitmap.format(), QImage::Format_RGB32);
        const QImage oracle = QImage::fromData(file, "jpg").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!oracle.isNull());
        QCOMPARE(oracle.isGrayscale(), gray);
        compareClose(bitmap, oracle, 2);

        TMemoryStream saved;
        jpeg->saveToStream(saved);
        QCOMPARE(saved.bytes(), file);
    }

    void convertsAdobeCmyk_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("CMYK") << int(JCS_CMYK);
        QTest::newRow("YCCK") << int(JCS_YCCK);
    }

    void convertsAdobeCmyk()
    {
        QFETCH(int, stored);
        const QList<Cmyk> blocks{{255, 255, 255, 255}, {255, 0, 255, 255}, {40, 160, 220, 200}, {255, 255, 255, 0}};
        const auto jpeg = loaded(cmykJpeg(blocks, J_COLOR_SPACE(stored)));
        const QImage& bitmap = jpeg->bitmap();
        QCOMPARE(bitmap.size(), QSize(8 * int(blocks.size()), 8));
        QImage expected(bitmap.size(), QImage::Format_RGB32);
        for (int x = 0; x < expected.width(); ++x) {
            const Cmyk& c = blocks[x / 8];
            const auto times = [&](int v) { return (v * c[3] + 127) / 255; };
            for (int y = 0; y < 8; ++y)
                expected.setPixel(x, y, qRgb(times(c[0]), times(c[1]), times(c[2])));
        }
        compareClose(bitmap, expected, 4);
    }

    void zeroLengthIsEmpty()
    {
        TJPEGImage jpeg;
        TMemoryStream stream;
        jpeg.loadFromStream(stream);
        QVERIFY(jpeg.empty());
        QVERIFY(jpeg.bitmap().isNull());
        QImage target(4, 4, QImage::Format_RGB32);
        target.fill(Qt::red);
        QPainter painter(&target);
        jpeg.draw(painter, QRect(0, 0, 4, 4));
        QCOMPARE(QRgb(target.pixel(1, 1)), qRgb(255, 0, 0));
    }

    void brokenHeaderFailsLoad_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QByteArray valid = qtJpeg(sourceImage());
        QTest::newRow("not a JPEG") << QByteArray("GIF89a").append(100, '\0') << "EJPEG" << jpegError(JERR_NO_SOI);
        // A file cut in its header fails with the error the decoder itself ends on.
        QTest::newRow("1 byte") << valid.left(1) << "EJPEG" << jpegError(JERR_NO_SOI);
        QTest::newRow("cut inside the header") << valid.left(40) << "EJPEG" << jpegError(JERR_NO_IMAGE);
        QTest::newRow("cut before the frame header") << valid.left(segment(valid, 0xC0)) << "EJPEG"
                                                     << jpegError(JERR_NO_IMAGE);
        QTest::newRow("width 0") << patched(valid, 0xC0, 7, QByteArray(2, '\0')) << "EJPEG"
                                 << jpegError(JERR_EMPTY_IMAGE);
        QTest::newRow("60000 x 60000, beyond the memory bound")
            << patched(valid, 0xC0, 5, QByteArray("\xEA\x60\xEA\x60", 4)) << "EOutOfResources"
            << QString::fromUtf8("Systemressourcen erschöpft.");
    }

    // The load fails and the image stays empty.
    void brokenHeaderFailsLoad()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TJPEGImage jpeg;
        TMemoryStream stream(file);
        expectFailure([&] { jpeg.loadFromStream(stream); }, failure, message);
        QVERIFY(jpeg.empty());
    }

    void brokenPixelsFailOnceAtFirstDrawing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QByteArray valid = qtJpeg(sourceImage());
        QTest::newRow("quantisation table missing") << patched(valid, 0xC0, 12, QByteArray(1, '\x03')) << "EJPEG"
                                                    << jpegError(JERR_NO_QUANT_TABLE);
        QTest::newRow("Huffman table missing") << patched(valid, 0xDA, 6, QByteArray(1, '\x33')) << "EJPEG"
                                               << jpegError(JERR_NO_HUFF_TABLE);
        const qsizetype sos = segment(valid, 0xDA);
        const qsizetype pixelData = sos + 2 + qFromBigEndian<quint16>(valid.constData() + sos + 2);
        QTest::newRow("file cut in the pixel data") << valid.left((pixelData + valid.size()) / 2) << "EJPEG"
                                                    << jpegError(JWRN_JPEG_EOF);
        // A cut file with its end marker put back: the scan runs into the marker.
        QTest::newRow("pixel data cut, end marker put back")
            << valid.left((pixelData + valid.size()) / 2) + "\xFF\xD9" << "EJPEG" << jpegError(JWRN_HIT_MARKER);
        const QByteArray progressive = qtJpeg(sourceImage(), true);
        QTest::newRow("first progressive scan cut, end marker put back")
            << progressive.left(middleOfFirstScan(progressive)) + "\xFF\xD9" << "EJPEG" << jpegError(JWRN_HIT_MARKER);
        // Each scan is a few bytes of end-of-band runs, yet costs a pass over every block.
        QTest::newRow("499 progressive scans over 4096 x 4352 pixels")
            << manyScans(4096, 4352, 499) << "EJPEG" << jpegError(JERR_BAD_SCAN_SCRIPT);
    }

    void brokenPixelsFailOnceAtFirstDrawing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const auto jpeg = loaded(file);
        QVERIFY(!jpeg->empty());
        QImage target(W, H, QImage::Format_RGB32);
        target.fill(Qt::red);
        QPainter painter(&target);
        expectFailure([&] { jpeg->draw(painter, target.rect()); }, failure, message);
        QVERIFY(jpeg->bitmap().isNull());
        jpeg->draw(painter, target.rect());
        QCOMPARE(QRgb(target.pixel(W / 2, H / 2)), qRgb(255, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestJpeg)
#include "test_jpeg.moc"
