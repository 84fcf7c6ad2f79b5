#include "base/exceptions.h"
#include "base/memorystream.h"
#include "kinds/jpegimage.h"
#include "tests/expectfailure.h"
#include "tests/qtbytes.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr int W = 40;
constexpr int H = 24;

// The largest channel difference from sourceImage() of its JPEG pictures (6 measured): of a
// whole file, and of a progressive file's picture from its first scans, every block near its
// mean colour (34 measured). Grey filled in for missing blocks differs by 88 in the top rows.
constexpr int Lossy = 8;
constexpr int Coarse = 40;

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

// The offsets of the file's markers after SOI, in order: its segments, its scans (each followed
// by entropy-coded data that ends at the first 0xFF byte followed by neither a stuffed 0 nor a
// restart marker) and EOI, as far as the file goes.
QList<qsizetype> markers(const QByteArray& jpeg)
{
    QList<qsizetype> found;
    qsizetype pos = 2;
    while (pos + 2 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        found.append(pos);
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker == 0xD9 || pos + 4 > jpeg.size())
            break;
        pos += 2 + qFromBigEndian<quint16>(jpeg.constData() + pos + 2);
        if (marker != 0xDA)
            continue;
        while (pos + 1 < jpeg.size() &&
               !(uchar(jpeg[pos]) == 0xFF && jpeg[pos + 1] != '\0' && (uchar(jpeg[pos + 1]) & 0xF8) != 0xD0))
            ++pos;
    }
    return found;
}

// The entropy-coded data of the given scan (counted from 0): its first offset and the offset of
// the marker that ends it.
std::pair<qsizetype, qsizetype> scanData(const QByteArray& jpeg, int scan)
{
    const QList<qsizetype> all = markers(jpeg);
    for (qsizetype i = 0; i + 1 < all.size(); ++i) {
        if (uchar(jpeg[all[i] + 1]) == 0xDA && scan-- == 0)
            return {all[i] + 2 + qFromBigEndian<quint16>(jpeg.constData() + all[i] + 2), all[i + 1]};
    }
    qFatal("the fixture has no such scan");
}

int scanCount(const QByteArray& jpeg)
{
    const QList<qsizetype> all = markers(jpeg);
    return int(std::count_if(all.begin(), all.end(), [&](qsizetype at) { return uchar(jpeg[at + 1]) == 0xDA; }));
}

// The offset the given share (in percent) into the entropy-coded data of the given scan.
qsizetype intoScan(const QByteArray& jpeg, int scan, int percent)
{
    const auto [start, end] = scanData(jpeg, scan);
    return start + (end - start) * percent / 100;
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

// Compresses height rows of width samples of the given components in the colour space given,
// with libjpeg's defaults as configure changes them.
QByteArray libjpegFile(const QByteArray& samples, int width, int height, int components, J_COLOR_SPACE space,
                       const std::function<void(jpeg_compress_struct&)>& configure)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    QByteArray rows = samples;
    const qsizetype rowBytes = qsizetype(width) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(rows.data()) + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return result;
}

// The RGB samples of an image, for libjpegFile.
QByteArray rgbSamples(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray samples;
    for (int y = 0; y < rgb.height(); ++y)
        samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    return samples;
}

// A sequential JPEG of the image that codes each of its three components in a scan of its own.
QByteArray scanPerComponent(const QImage& image)
{
    static const jpeg_scan_info scans[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    return libjpegFile(rgbSamples(image), image.width(), image.height(), 3, JCS_RGB, [](jpeg_compress_struct& cinfo) {
        cinfo.scan_info = scans;
        cinfo.num_scans = 3;
    });
}

// An arithmetic-coded JPEG of the image, at the quality qtJpeg() asks of Qt.
QByteArray arithmeticJpeg(const QImage& image)
{
    return libjpegFile(rgbSamples(image), image.width(), image.height(), 3, JCS_RGB, [](jpeg_compress_struct& cinfo) {
        cinfo.arith_code = TRUE;
        jpeg_set_quality(&cinfo, 95, TRUE);
    });
}

using Cmyk = std::array<uchar, 4>;

// A JPEG of 8 x 8 blocks of flat CMYK colours, stored as Adobe stores them (255 = no ink), in
// the JPEG colour space stored (JCS_CMYK or JCS_YCCK), quality 100, no subsampling.
QByteArray cmykJpeg(const QList<Cmyk>& blocks, J_COLOR_SPACE stored)
{
    QByteArray row(4 * 8 * blocks.size(), '\0');
    for (qsizetype i = 0; i < row.size(); ++i)
        row[i] = char(blocks[i / 32][i % 4]);
    return libjpegFile(row.repeated(8), int(8 * blocks.size()), 8, 4, JCS_CMYK, [&](jpeg_compress_struct& cinfo) {
        jpeg_set_colorspace(&cinfo, stored);
        jpeg_set_quality(&cinfo, 100, TRUE);
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    });
}

std::unique_ptr<TJPEGImage> loaded(const QByteArray& file)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    TMemoryStream stream(bytesOf(file));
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
        QCOMPARE(qbytes(saved.bytes()), file);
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
        TMemoryStream stream(bytesOf(file));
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
            << progressive.left(intoScan(progressive, 0, 50)) + "\xFF\xD9" << "EJPEG" << jpegError(JWRN_HIT_MARKER);
        // The data's end, not the marker libjpeg reads after it, names the cause.
        QTest::newRow("first progressive scan cut") << progressive.left(intoScan(progressive, 0, 50)) << "EJPEG"
                                                    << jpegError(JWRN_JPEG_EOF);
        // AC scans without a DC scan: libjpeg gives every block a DC coefficient of 0.
        const qsizetype dcScan = segment(progressive, 0xDA);
        const QByteArray withoutDc = QByteArray(progressive).remove(dcScan, scanData(progressive, 0).second - dcScan);
        QTest::newRow("progressive DC scan left out") << withoutDc << "EJPEG" << jpegError(JWRN_BOGUS_PROGRESSION);
        // Cut in a later scan as well: the data's end, not the missing DC scan, names the cause.
        QTest::newRow("progressive DC scan left out, cut in a later scan")
            << withoutDc.left(intoScan(withoutDc, 1, 50)) << "EJPEG" << jpegError(JWRN_JPEG_EOF);
        // An end marker right after the first scan: libjpeg warns of nothing and leaves the two
        // other components at 0.
        const QByteArray perComponent = scanPerComponent(sourceImage());
        QTest::newRow("scan per component, the last two left out")
            << perComponent.left(scanData(perComponent, 0).second) + "\xFF\xD9" << "EJPEG" << jpegError(JWRN_JPEG_EOF);
        // The arithmetic decoder reads zeros past the data without a warning of its own.
        const QByteArray arithmetic = arithmeticJpeg(sourceImage());
        QTest::newRow("arithmetic-coded, cut in its first row") << arithmetic.left(intoScan(arithmetic, 0, 25))
                                                               << "EJPEG" << jpegError(JWRN_JPEG_EOF);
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

    void pictureTheFileCompletesDraws_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("coarseness");
        const QByteArray valid = qtJpeg(sourceImage());
        const QByteArray progressive = qtJpeg(sourceImage(), true);
        // libjpeg reads ahead at the end of the last row and so warns that the data ends.
        QTest::newRow("end marker missing") << valid.chopped(2) << Lossy;
        // The arithmetic decoder, too, reads past the last row's data into the missing marker.
        QTest::newRow("arithmetic-coded, end marker missing") << arithmeticJpeg(sourceImage()).chopped(2) << Lossy;
        QTest::newRow("progressive, stray bytes before its end marker") << progressive.chopped(2) + "stray\xFF\xD9"
                                                                        << Lossy;
        // The first scan has given every block its DC coefficient (all but its lowest bit); the
        // later scans add detail.
        QTest::newRow("progressive, cut after its first scan") << progressive.left(scanData(progressive, 0).second)
                                                               << Coarse;
        QTest::newRow("progressive, cut in its second scan")
            << progressive.left(intoScan(progressive, 1, 50)) << Coarse;
        QTest::newRow("progressive, cut in its second scan, end marker put back")
            << progressive.left(intoScan(progressive, 1, 50)) + "\xFF\xD9" << Coarse;
        QTest::newRow("progressive, cut in its last scan")
            << progressive.left(intoScan(progressive, scanCount(progressive) - 1, 50)) << Lossy;
    }

    // The picture is libjpeg's, and it is the whole picture, as close to the source as the
    // scans the file holds make it: nowhere the grey that fills in missing blocks.
    void pictureTheFileCompletesDraws()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, coarseness);
        const auto jpeg = loaded(file);
        QImage bitmap;
        const std::optional<RaisedFailure> failure = failureOf([&] { bitmap = jpeg->bitmap(); });
        QVERIFY2(!failure, qPrintable(failure ? failure->message : QString()));
        compareClose(bitmap, QImage::fromData(file, "jpg").convertToFormat(QImage::Format_RGB32), 2);
        compareClose(bitmap, sourceImage(), coarseness);
    }
};

QTEST_GUILESS_MAIN(TestJpeg)
#include "test_jpeg.moc"
