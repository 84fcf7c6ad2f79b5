/*
 * Builds icon files in memory, byte by byte, and checks what TIcon makes of them: the pixels, the
 * choice among several images, the bytes saved again, the failures and the drawing. An IconImage
 * describes one image; dib turns it into a DIB with its AND mask, entryOf adds the directory
 * values, and icoFile joins the entries behind a header and a directory. The same IconImage goes
 * through expectedImage, so file and expectation come from one description. A new field in that
 * description therefore has to be handled in both dib and expectedImage.
 */
#include "base/exceptions.h"
#include "base/memorystream.h"
#include "kinds/icon.h"
#include "raster/imagelimits.h"
#include "tests/expectfailure.h"
#include "tests/littleendian.h"
#include "tests/qtbytes.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// One image of an icon: its pixels as ARGB (alpha used by 32-bit images only), palette indices
// or, with bitfields, pixel words; which pixels its AND mask marks transparent; and the form of
// its DIB header.
struct IconImage {
    int width = 0;
    int height = 0;
    int bitCount = 24;
    QList<QRgb> palette;
    // Here and in masked, y counts from the top; dib does the turning into bottom-up rows.
    std::function<quint32(int x, int y)> value; // ARGB, palette index or pixel word
    std::function<bool(int x, int y)> masked = [](int, int) { return false; };
    int headerBytes = 40;                     // 12 (core), 40, or a longer version
    QList<quint32> bitfields;                 // red, green and blue masks of BI_BITFIELDS, or none
    std::function<QRgb(quint32)> colorOfWord; // the colour a pixel word shows, with bitfields
};

// The DIB of an icon image: its info header giving twice the height (with the masks inside a
// header of 52 bytes or more, after a 40-byte one), the colour table, the pixel rows and the
// AND mask rows, bottom row first, each row padded to 32 bits.
QByteArray dib(const IconImage& image)
{
    // A core header has 16-bit sides and no fields for compression or colour count, and its table
    // entries take three bytes instead of four.
    const bool core = image.headerBytes == 12;
    QByteArray out;
    append32(out, quint32(image.headerBytes));
    if (core) {
        append16(out, quint16(image.width));
        append16(out, quint16(2 * image.height));
        append16(out, 1);
        append16(out, quint16(image.bitCount));
    } else {
        append32(out, quint32(image.width));
        append32(out, quint32(2 * image.height));
        append16(out, 1);
        append16(out, quint16(image.bitCount));
        // 3 is BI_BITFIELDS and 0 is BI_RGB. The three zeros after it are the image size and the
        // two resolutions.
        append32(out, image.bitfields.isEmpty() ? 0 : 3);
        append32(out, 0);
        append32(out, 0);
        append32(out, 0);
        append32(out, quint32(image.palette.size()));
        append32(out, 0);
        // Exactly 40 bytes are written by now, so the masks land at offset 40, where the longer
        // header versions hold them.
        if (image.headerBytes >= 52) {
            for (quint32 mask : image.bitfields)
                append32(out, mask);
        }
        // Fills the header up to the length it declares: with three masks 52 bytes are there, so a
        // header of 108 gets 56 zeros. A 40-byte header gets none.
        out.append(image.headerBytes - out.size(), '\0');
        if (image.headerBytes == 40) {
            for (quint32 mask : image.bitfields)
                append32(out, mask);
        }
    }
    for (QRgb color : image.palette) {
        // A DIB stores colours as blue, green, red; the fourth byte is reserved.
        const char entry[4] = {char(qBlue(color)), char(qGreen(color)), char(qRed(color)), 0};
        out.append(entry, core ? 3 : 4);
    }
    // Bits per row, rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes.
    const int stride = (image.width * image.bitCount + 31) / 32 * 4;
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < image.width; ++x) {
            const quint32 v = image.value(x, y);
            if (image.bitCount <= 8) {
                const int bit = x * image.bitCount;
                // The leftmost pixel takes the highest bits. With 4 bits, x = 0 is shifted by 8 -
                // 4 - 0 = 4 into the upper half of byte 0, and x = 1 by 8 - 4 - 4 = 0 into the
                // lower half.
                row[bit / 8] = char(row[bit / 8] | (v << (8 - image.bitCount - bit % 8)));
            } else {
                // Lowest byte first, which turns an ARGB value into blue, green, red. With 24 bits
                // the loop ends there and the alpha is dropped.
                for (int b = 0; b < image.bitCount / 8; ++b)
                    row[x * image.bitCount / 8 + b] = char(v >> (8 * b));
            }
        }
        out += row;
    }
    // The mask has one bit per pixel whatever the image's depth, so it needs a stride of its own:
    // 5 pixels give 36 / 32 * 4 = 4 bytes.
    const int maskStride = (image.width + 31) / 32 * 4;
    for (int y = image.height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < image.width; ++x) {
            if (image.masked(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

// What the directory says about an image, next to the image's bytes. Since the two are kept apart,
// the data can be a PNG as well as a DIB.
struct Entry {
    int width;
    int height;
    int bitCount;
    QByteArray data;
};

Entry entryOf(const IconImage& image) { return {image.width, image.height, image.bitCount, dib(image)}; }

// Writes a 6-byte header, 16 bytes of directory for each entry, then the images back to back in
// the same order. With one entry the image starts at 6 + 16 = 22, the offset that the patches in
// refusesBadFiles_data count on.
QByteArray icoFile(const QList<Entry>& entries, int type = 1)
{
    QByteArray out;
    append16(out, 0);
    append16(out, quint32(type));
    append16(out, quint32(entries.size()));
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Entry& e : entries) {
        // The directory has one byte for each side; the format writes a side of 256 as 0, which
        // the masking yields.
        out.append(char(e.width & 0xFF));
        out.append(char(e.height & 0xFF));
        out.append(char(0));
        out.append(char(0));
        append16(out, 1);
        append16(out, quint32(e.bitCount));
        append32(out, quint32(e.data.size()));
        append32(out, offset);
        offset += quint32(e.data.size());
    }
    for (const Entry& e : entries)
        out += e.data;
    return out;
}

// Red differs for each column and green for each row of the small test images, so a swapped or
// shifted pixel shows. qRgb keeps the low eight bits of a channel: blue at x = 5, y = 3 is 30 * 15
// + 5 = 455 and becomes 199.
QRgb colorOfPixel(int x, int y) { return qRgb(40 * x + 10, 60 * y + 20, 30 * x * y + 5); }

// The base that many rows vary. Its 5 x 3 pixels give rows that need padding (15 bytes in 16) and
// sides that cannot be swapped unnoticed; the mask takes out pixels such as (0,0), (3,0) and
// (1,2).
IconImage masked24()
{
    IconImage image;
    image.width = 5;
    image.height = 3;
    image.value = [](int x, int y) { return colorOfPixel(x, y); };
    image.masked = [](int x, int y) { return (x + y) % 3 == 0; };
    return image;
}

// A flat icon image of one colour, told apart from others by that colour.
IconImage flat(int size, int bitCount, QRgb color)
{
    IconImage image;
    image.width = size;
    image.height = size;
    image.bitCount = bitCount;
    if (bitCount <= 8) {
        // Each pixel has index 1, so a reader that lost the indices would show the black of entry
        // 0.
        image.palette = {qRgb(0, 0, 0), color};
        image.value = [](int, int) { return 1u; };
    } else {
        // The colours come from qRgb with alpha 255, so a 32-bit image made here is opaque by its
        // own alpha as well as by its clear mask.
        image.value = [color](int, int) { return color; };
    }
    return image;
}

// The image an icon image shows: its colour, opaque, where the mask is clear; alpha 0 where
// it is set (32-bit images with an alpha of their own show that alpha).
QImage expectedImage(const IconImage& image, bool ownAlpha)
{
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const quint32 v = image.value(x, y);
            // An image with bitfields needs colorOfWord too; without it the raw pixel word would
            // be taken for ARGB.
            const QRgb color = image.bitCount <= 8 ? image.palette[int(v)]
                               : image.colorOfWord  ? image.colorOfWord(v)
                                                    : QRgb(v);
            const int alpha = ownAlpha ? qAlpha(color) : image.masked(x, y) ? 0 : 255;
            out.setPixel(x, y, (color & RGB_MASK) | QRgb(alpha) << 24);
        }
    }
    return out;
}

std::unique_ptr<TIcon> loaded(const QByteArray& file)
{
    // The stream ends with this function while the icon is used on, so the icon must not depend on
    // it after loading.
    auto icon = std::make_unique<TIcon>();
    TMemoryStream stream(bytesOf(file));
    icon->loadFromStream(stream);
    return icon;
}

// Compares pixels as they cover what lies beneath: premultiplied by their alpha, to within one
// step of rounding (a decoder may hold partly transparent pixels premultiplied).
bool sameCover(QRgb a, QRgb e)
{
    // With alpha 15, a channel of 10 premultiplies to 1, and turning that back gives 17. Compared
    // directly, the two would differ by 7 although they cover alike. At alpha 0 the colour does
    // not count at all.
    const QRgb pa = qPremultiply(a);
    const QRgb pe = qPremultiply(e);
    return qAlpha(a) == qAlpha(e) && std::abs(qRed(pa) - qRed(pe)) <= 1 && std::abs(qGreen(pa) - qGreen(pe)) <= 1 &&
           std::abs(qBlue(pa) - qBlue(pe)) <= 1;
}

// A failed check here leaves this helper but not the test that called it; the failure is recorded
// and the caller goes on.
void compareIcon(const QImage& actual, const QImage& expected)
{
    QCOMPARE(actual.format(), QImage::Format_ARGB32);
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            QVERIFY2(sameCover(a, e),
                     qPrintable(QString("pixel %1,%2: %3 instead of %4").arg(x).arg(y).arg(a, 8, 16).arg(e, 8, 16)));
        }
    }
}

} // namespace

class TestIcon : public QObject {
    Q_OBJECT

private slots:
    void readsImage_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");

        const IconImage rgb = masked24();
        QTest::newRow("type 1, 24 bit, AND mask applied") << icoFile({entryOf(rgb)}) << expectedImage(rgb, false);
        QTest::newRow("type 0 reads as type 1") << icoFile({entryOf(rgb)}, 0) << expectedImage(rgb, false);

        IconImage alpha = masked24();
        alpha.bitCount = 32;
        // Alpha runs from 15 in the first column to 60 * 4 + 15 = 255 in the last, so partly
        // transparent and opaque pixels both occur. With the mask clear, transparency can come
        // from the alpha alone.
        alpha.value = [](int x, int y) { return (colorOfPixel(x, y) & RGB_MASK) | quint32(60 * x + 15) << 24; };
        alpha.masked = [](int, int) { return false; };
        QTest::newRow("32 bit with alpha") << icoFile({entryOf(alpha)}) << expectedImage(alpha, true);

        // Taken literally, an alpha of 0 throughout would make the whole icon invisible; the AND
        // mask has to decide instead.
        IconImage noAlpha = masked24();
        noAlpha.bitCount = 32;
        noAlpha.value = [](int x, int y) { return colorOfPixel(x, y) & RGB_MASK; };
        QTest::newRow("32 bit, alpha 0 throughout: AND mask") << icoFile({entryOf(noAlpha)})
                                                              << expectedImage(noAlpha, false);

        IconImage indexed = masked24();
        indexed.bitCount = 4;
        indexed.palette = {qRgb(0, 0, 0), qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)};
        indexed.value = [](int x, int y) { return quint32(x + y) % 4; };
        QTest::newRow("4 bit, AND mask applied") << icoFile({entryOf(indexed)}) << expectedImage(indexed, false);

        // Headers other than 40 bytes, and bitfields: the pixels must come out as they are.
        IconImage core = indexed;
        core.bitCount = 8;
        core.headerBytes = 12;
        core.palette.resize(256, qRgb(0, 0, 0)); // a core header's table has every entry
        QTest::newRow("8 bit, core header") << icoFile({entryOf(core)}) << expectedImage(core, false);
        IconImage v5 = masked24();
        v5.headerBytes = 124;
        QTest::newRow("24 bit, v5 header") << icoFile({entryOf(v5)}) << expectedImage(v5, false);
        IconImage fields = masked24();
        fields.bitCount = 16;
        fields.bitfields = {0xF800, 0x07E0, 0x001F};
        // The channels stay within their fields and do not spill into each other: red reaches 4 *
        // 6 = 24 of 31, green 2 * 20 + 3 = 43 of 63, blue 4 + 2 * 7 = 18 of 31.
        fields.value = [](int x, int y) { return quint32((x * 6) << 11 | (y * 20 + 3) << 5 | (x + y * 7)); };
        // Each channel scaled so that its largest value gives 255.
        fields.colorOfWord = [](quint32 v) {
            // Red 24 becomes 24 * 255 / 31 = 197. Shifting it up by three bits would give 192,
            // which is beyond the one step that sameCover allows.
            return qRgb(int(std::lround((v >> 11) * 255.0 / 31)), int(std::lround(((v >> 5) & 0x3F) * 255.0 / 63)),
                        int(std::lround((v & 0x1F) * 255.0 / 31)));
        };
        QTest::newRow("16 bit bitfields 5-6-5, AND mask applied") << icoFile({entryOf(fields)})
                                                                  << expectedImage(fields, false);
        // The pixel words are those of noAlpha, read through other masks: the lowest byte is now
        // red. A reader that passed over the masks would show red and blue swapped.
        IconImage fields32 = noAlpha;
        fields32.headerBytes = 108;
        fields32.bitfields = {0x000000FF, 0x0000FF00, 0x00FF0000};
        fields32.colorOfWord = [](quint32 v) {
            return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        };
        QTest::newRow("32 bit bitfields, red and blue swapped, v4 header")
            << icoFile({entryOf(fields32)}) << expectedImage(fields32, false);

        // Here the entry's data is a whole PNG file in place of a DIB. It has no AND mask, and its
        // alpha runs from 50 to 250.
        QImage png(6, 4, QImage::Format_ARGB32);
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x)
                png.setPixel(x, y, (colorOfPixel(x, y) & RGB_MASK) | QRgb(40 * x + 50) << 24);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(png.save(&buffer, "png"));
        QTest::newRow("PNG image") << icoFile({{6, 4, 32, pngBytes}}) << png;
    }

    void readsImage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        const auto icon = loaded(file);
        compareIcon(icon->image(), expected);
        QCOMPARE(icon->width(), expected.width());
        QCOMPARE(icon->height(), expected.height());

        // Saving must give back the loaded file byte for byte, including type 0 and the header
        // version. The decoded pixels could not restore these, so the icon has to keep its source
        // bytes.
        TMemoryStream saved;
        icon->saveToStream(saved);
        QCOMPARE(qbytes(saved.bytes()), file);
    }

    void choosesClosestTo32_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<QRgb>("color");
        const QRgb a = qRgb(200, 0, 0);
        const QRgb b = qRgb(0, 200, 0);
        const QRgb c = qRgb(0, 0, 200);
        // Size counts before depth: the 32-pixel image wins although it has 4 bits and its
        // neighbours 32.
        QTest::newRow("32 among 16 and 48")
            << icoFile({entryOf(flat(16, 32, a)), entryOf(flat(32, 4, b)), entryOf(flat(48, 32, c))}) << 32 << b;
        QTest::newRow("same size: more colours")
            << icoFile({entryOf(flat(32, 4, a)), entryOf(flat(32, 24, b)), entryOf(flat(32, 8, c))}) << 32 << b;
        // Both sizes are 8 away from 32, so the order in the file decides.
        QTest::newRow("equally close: the first") << icoFile({entryOf(flat(24, 32, a)), entryOf(flat(40, 32, b))})
                                                  << 24 << a;
    }

    void choosesClosestTo32()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, size);
        QFETCH(QRgb, color);
        const auto icon = loaded(file);
        QCOMPARE(icon->image().size(), QSize(size, size));
        QCOMPARE(QRgb(icon->image().pixel(size / 2, size / 2)), color);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QString readError = "Stream-Lesefehler";
        const QString invalid = "Ungültiges Symbol";
        // 122 bytes: 22 of header and directory, 40 of DIB header, 3 rows of 16 and 3 mask rows of
        // 4. The patches below go by offset: 2 is the type, 4 the image count, 6 + 8 the image's
        // size, 6 + 12 its offset and 22 the start of the DIB.
        const QByteArray valid = icoFile({entryOf(masked24())});

        QTest::newRow("0 bytes") << QByteArray() << "EReadError" << readError;
        QTest::newRow("5 bytes") << valid.left(5) << "EReadError" << readError;
        QTest::newRow("type 2, a cursor") << patched16(valid, 2, 2) << "EInvalidGraphic" << invalid;
        QTest::newRow("no images") << patched16(valid, 4, 0) << "EInvalidGraphic" << invalid;
        // 200 entries would need 6 + 200 * 16 = 3206 bytes.
        QTest::newRow("directory past the end") << patched16(valid, 4, 200) << "EReadError" << readError;
        QTest::newRow("image offset past the end") << patched32(valid, 6 + 12, quint32(valid.size())) << "EReadError"
                                                   << readError;
        // Added to the offset 22 in 32 bits, this size wraps round to 6 and would seem to fit, so
        // the bound has to be worked out in a wider type or without the sum.
        QTest::newRow("image size past the end") << patched32(valid, 6 + 8, 0xFFFFFFF0) << "EReadError" << readError;
        QTest::newRow("image inside the directory") << patched32(valid, 6 + 12, 6) << "EInvalidGraphic" << invalid;
        // Directory and file agree on 96 bytes here, so the lack shows only when the DIB's own
        // need of 40 + 48 + 12 = 100 is worked out.
        QTest::newRow("AND mask cut short") << patched32(valid, 6 + 8, quint32(valid.size() - 22 - 4)).chopped(4)
                                            << "EReadError" << readError;
        QTest::newRow("DIB header size 0") << patched32(valid, 22, 0) << "EInvalidGraphic" << invalid;
        IconImage indexed = flat(8, 8, qRgb(1, 2, 3));
        QTest::newRow("DIB of RLE8 codes") << patched32(icoFile({entryOf(indexed)}), 22 + 16, 1) << "EInvalidGraphic"
                                           << invalid;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "png");
        // The CRC follows the four letters of the chunk type and the 13 bytes of header data,
        // hence 17.
        png[png.indexOf("IHDR") + 17] = char(png[png.indexOf("IHDR") + 17] ^ 1); // the header's CRC
        QTest::newRow("PNG image the PNG reader refuses") << icoFile({{4, 4, 32, png}}) << "EInvalidGraphic"
                                                          << invalid;
        // The height field counts the mask rows too, so 200000 means 100000 rows. The file is also
        // far too short for them, yet the limit on the size has to be reported, not a read error.
        const QByteArray huge = patched32(patched32(valid, 22 + 4, 100000), 22 + 8, 200000);
        QTest::newRow("DIB of 100000 x 100000") << huge << "EOutOfResources" << "Systemressourcen erschöpft.";
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TIcon icon;
        TMemoryStream stream(bytesOf(file));
        const qint64 allocatedBefore = ImageLimits::allocatedBytes();
        expectFailure([&] { icon.loadFromStream(stream); }, failure, message);
        // Every bound is checked before the picture is allocated.
        QCOMPARE(ImageLimits::allocatedBytes(), allocatedBefore);
    }

    void drawsAtOwnSizeAtTopLeft()
    {
        const IconImage source = masked24();
        const auto icon = loaded(icoFile({entryOf(source)}));
        QVERIFY(icon->transparent());
        const QRgb backdrop = qRgb(1, 2, 3);
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(backdrop);
        {
            // The painter must end before the pixels are read, hence the block of its own.
            QPainter painter(&target);
            icon->draw(painter, QRect(3, 2, 15, 12));
        }
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                // Back from the target to the icon: target (3,2) is icon pixel (0,0), which is
                // masked and keeps the backdrop, while (4,2) is (1,0) and shows its colour. Beyond
                // 5 x 3 pixels the backdrop stays, although the rectangle is larger.
                const int ix = x - 3;
                const int iy = y - 2;
                const bool inside = ix >= 0 && iy >= 0 && ix < source.width && iy < source.height;
                const QRgb expected = inside && !source.masked(ix, iy) ? colorOfPixel(ix, iy) : backdrop;
                QCOMPARE(QRgb(target.pixel(x, y)), expected);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestIcon)
#include "test_icon.moc"
