/*
 * Builds BMP files byte by byte in memory and checks how TBitmap reads, refuses, saves and draws
 * them. A fixture starts as a BmpFields value, gets its rows from packRows or ready RLE codes, and
 * becomes file bytes in bmpFile; loaded passes these to TBitmap through a memory stream. The
 * expected picture comes from the same grid of raw values, turned into colours by imageOf without
 * TBitmap, so reader and expectation meet only in the final comparison. Grids are listed top row
 * first, and packRows alone turns them into the file's row order.
 */
#include "base/exceptions.h"
#include "base/memorystream.h"
#include "kinds/bitmap.h"
#include "raster/imagelimits.h"
#include "tests/expectfailure.h"
#include "tests/littleendian.h"
#include "tests/qtbytes.h"

#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The fields of a BMP file, written in the order and widths of the format.
struct BmpFields {
    // Selects the layout bmpFile writes: 12 gives the core form with 16-bit sizes and 3-byte
    // palette entries, larger values the 40-byte fields followed by masks and zero filling as far
    // as the size asks.
    int headerBytes = 40;
    int bitCount = 24;
    // Numbered as in the file: 0 plain rows, 1 RLE8, 2 RLE4, 3 bitfields. The value is written as
    // it stands, so a test can pair it with a bit count that does not suit it.
    quint32 compression = 0;
    qint32 width = 0;
    qint32 height = 0; // negative: rows top-down
    int planes = 1;
    QList<QRgb> palette;
    // Set apart from the palette so that a header can claim a count its colour table does not
    // have.
    qint64 colorsUsed = -1; // -1: the palette's size
    quint32 masks[3] = {};
    quint32 alphaMask = 0; // in headers of 56 bytes or more
    QByteArray pixels; // rows or RLE codes, from bfOffBits on
    int gap = 0;       // bytes between the colour table and bfOffBits
};

// Turns the fields into file bytes without checking them, which is what lets the refusal tests
// write contradictory headers. The default 24-bit fixture of 5 x 3 has 16-byte rows: the pixel
// data starts at 14 + 40 = 54 and the file ends at 54 + 48 = 102.
QByteArray bmpFile(const BmpFields& s)
{
    const bool core = s.headerBytes == 12;
    // Only a 40-byte header has its masks behind it; from 52 bytes on they lie inside the header
    // and are already counted in headerBytes. Counting them twice would push bfOffBits 12 bytes
    // too far.
    const int maskBytes = s.compression == 3 && s.headerBytes == 40 ? 12 : 0;
    const int paletteBytes = int(s.palette.size()) * (core ? 3 : 4);
    const quint32 offBits = 14 + s.headerBytes + maskBytes + paletteBytes + s.gap;
    QByteArray out("BM");
    append32(out, offBits + quint32(s.pixels.size()));
    append32(out, 0);
    append32(out, offBits);
    append32(out, quint32(s.headerBytes));
    if (core) {
        append16(out, quint32(s.width));
        append16(out, quint32(s.height));
        append16(out, quint32(s.planes));
        append16(out, quint32(s.bitCount));
    } else {
        append32(out, quint32(s.width));
        append32(out, quint32(s.height));
        append16(out, quint32(s.planes));
        append16(out, quint32(s.bitCount));
        append32(out, s.compression);
        append32(out, quint32(s.pixels.size()));
        append32(out, 2835);
        append32(out, 2835);
        append32(out, quint32(s.colorsUsed >= 0 ? s.colorsUsed : s.palette.size()));
        append32(out, 0);
        if (s.headerBytes >= 52) {
            for (quint32 mask : s.masks)
                append32(out, mask);
        }
        if (s.headerBytes >= 56)
            append32(out, s.alphaMask);
        // Fills the remaining header fields with zeros up to the announced size. For 40 and 52
        // bytes nothing is left to fill; for 108 and 124 the palette would otherwise start inside
        // the header.
        out.append(14 + s.headerBytes - out.size(), '\0');
        if (maskBytes) {
            for (quint32 mask : s.masks)
                append32(out, mask);
        }
    }
    // Palette entries are stored blue first, with a fourth zero byte outside the core form.
    for (QRgb color : s.palette) {
        out.append(char(qBlue(color)));
        out.append(char(qGreen(color)));
        out.append(char(qRed(color)));
        if (!core)
            out.append('\0');
    }
    // The gap is filled with a non-zero byte, so a reader that ignored bfOffBits would take
    // visible rubbish for pixels.
    return out + QByteArray(s.gap, '\x5A') + s.pixels;
}

// Pixel rows of raw values (palette indices, or 16/24/32-bit pixel words), packed most
// significant bits first, each row padded to 32 bits, bottom row first unless topDown.
QByteArray packRows(const QList<QList<quint32>>& rows, int bitCount, bool topDown = false)
{
    QByteArray out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QList<quint32>& row = rows[topDown ? i : rows.size() - 1 - i];
        // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
        // 32 = 4 words, 16 bytes, the last one padding. Starting from zeros also lets the branch
        // below OR its bits in.
        QByteArray packed(((row.size() * bitCount + 31) / 32) * 4, '\0');
        for (qsizetype x = 0; x < row.size(); ++x) {
            const quint32 v = row[x];
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const qsizetype bit = x * bitCount;
                // The leftmost pixel takes the highest bits: with 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0 within the same byte. A value wider than bitCount would spill
                // into its left neighbour, so callers keep indices below 2 to the power of
                // bitCount.
                packed[bit / 8] = char(packed[bit / 8] | (v << (8 - bitCount - bit % 8)));
                break;
            }
            default:
                // Writes the pixel word lowest byte first, which for a 24-bit QRgb value gives
                // blue, green, red.
                for (int b = 0; b < bitCount / 8; ++b)
                    packed[x * bitCount / 8 + b] = char(v >> (8 * b));
            }
        }
        out += packed;
    }
    return out;
}

constexpr int W = 5; // odd, so that every bit count pads its rows
constexpr int H = 3;

// Calls value once per pixel, row by row from the top, and keeps the raw results; what they mean,
// index or pixel word, is decided by the caller.
QList<QList<quint32>> grid(const std::function<quint32(int x, int y)>& value, int width = W, int height = H)
{
    QList<QList<quint32>> rows(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y].append(value(x, y));
    return rows;
}

// Needs at least one row, since the width is taken from rows[0]. The alpha is forced to opaque
// because raw words may have lost theirs to RGB_MASK, and pixels of an RGB32 image read back as
// opaque.
QImage imageOf(const QList<QList<quint32>>& rows, const std::function<QRgb(quint32)>& color)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, color(rows[y][x]) | 0xFF000000);
    return image;
}

QList<QRgb> makePalette(int count)
{
    QList<QRgb> palette;
    // Since 37 is odd, blue differs for each of up to 256 indices, so a wrong index shows as a
    // wrong colour. Red and green may leave the byte range in long palettes; qRgb keeps their low
    // 8 bits. Index 1 gives 13, 246, 37.
    for (int i = 0; i < count; ++i)
        palette.append(qRgb(10 * i + 3, 255 - 9 * i, (i * 37) % 256));
    return palette;
}

// Stays within a byte per channel for the 5 x 3 grid: the largest corner, 4,2, gives 170, 140,
// 245. Larger grids would wrap, which is why the 700 x 400 case uses its own formula.
QRgb rgbOfPixel(int x, int y) { return qRgb(40 * x + 10, 60 * y + 20, 30 * x * y + 5); }

// One channel of a masked pixel word as a byte: its value in [0, largest] scaled onto [0, 255]
// and rounded, so that the largest value is white and 0 black.
int scaledChannel(quint32 word, quint32 mask)
{
    // An absent channel reads 0. Without this return the shift would be by 32 bits, which is
    // undefined, and the division by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const double largest = double(mask >> shift);
    // With mask 0x03E0 the shift is 5 and the largest value 31, so a field of 16 becomes 16 * 255
    // / 31 = 131.6, rounded to 132. The same formula stretches a 1-bit channel and shrinks an
    // 18-bit one.
    return int(std::lround(double((word & mask) >> shift) * 255.0 / largest));
}

QRgb fromMasks(quint32 word, quint32 red, quint32 green, quint32 blue)
{
    return qRgb(scaledChannel(word, red), scaledChannel(word, green), scaledChannel(word, blue));
}

// The header always says W x H, so rows must have that shape, and each index in them must be below
// paletteSize for the expected image to be looked up.
BmpFields indexedFields(int bitCount, int paletteSize, const QList<QList<quint32>>& rows, int headerBytes = 40)
{
    BmpFields s;
    s.headerBytes = headerBytes;
    s.bitCount = bitCount;
    s.width = W;
    s.height = H;
    s.palette = makePalette(paletteSize);
    s.pixels = packRows(rows, bitCount);
    return s;
}

BmpFields validRgb24()
{
    BmpFields s;
    s.width = W;
    s.height = H;
    s.pixels = packRows(grid([](int x, int y) { return rgbOfPixel(x, y) & RGB_MASK; }), 24);
    return s;
}

BmpFields validIndexed8()
{
    return indexedFields(8, 20, grid([](int x, int y) { return quint32(x * 7 + y * 3 + 1) % 20; }));
}

// The pixel values, at most 14, are mere filling here. Tests that look at colours replace the
// pixels, while the mask refusals need only the header.
BmpFields validBitfields(int bitCount, quint32 red, quint32 green, quint32 blue)
{
    BmpFields s;
    s.bitCount = bitCount;
    s.compression = 3;
    s.masks[0] = red;
    s.masks[1] = green;
    s.masks[2] = blue;
    s.width = W;
    s.height = H;
    s.pixels = packRows(grid([](int x, int y) { return quint32(x * 3 + y); }), bitCount);
    return s;
}

// The file of a valid fixture with one thing changed.
QByteArray changed(BmpFields fields, const std::function<void(BmpFields&)>& change)
{
    // Works on its own copy of the fields, so the change reaches neither the caller's fixture nor
    // the pixels, unless the change rewrites those too. A new width therefore leaves the old rows
    // in place.
    change(fields);
    return bmpFile(fields);
}

// RLE8 codes for a 5 x 3 picture, bottom row first:
//   run of 2 of index 7, absolute run 1 2 3 (padded), end of line;
//   run of 5 of index 9, end of line;
//   delta 2 right, run of 3 of index 5, end of bitmap (the skipped pixels keep index 0).
const QByteArray Rle8Codes("\x02\x07\x00\x03\x01\x02\x03\x00\x00\x00"
                           "\x05\x09\x00\x00"
                           "\x00\x02\x02\x00\x03\x05\x00\x01",
                           22);
// Top row first, hence the reverse of the order in the codes: the last list is what the first
// codes draw.
const QList<QList<quint32>> Rle8Indices{{0, 0, 5, 5, 5}, {9, 9, 9, 9, 9}, {7, 7, 1, 2, 3}};

// RLE4 codes for a 5 x 2 picture: run of 5 alternating 1 and 2, end of line; absolute run of
// 5 nibbles 3 4 5 6 7 (3 bytes, padded to 4), end of bitmap.
const QByteArray Rle4Codes("\x05\x12\x00\x00"
                           "\x00\x05\x34\x56\x70\x00\x00\x01",
                           12);
// The run 05 12 alternates the two nibbles and stops after the fifth pixel, giving 1 2 1 2 1.
const QList<QList<quint32>> Rle4Indices{{3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}};

// Width and height go into the header only and need not match the codes; the refusal tests use
// this to promise huge pictures over a few bytes. Ten palette entries cover index 9, the highest
// used.
BmpFields rleFields(int bitCount, const QByteArray& codes, int height, int width = W)
{
    BmpFields s;
    s.bitCount = bitCount;
    s.compression = bitCount == 8 ? 1 : 2;
    s.width = width;
    s.height = height;
    s.palette = makePalette(10);
    s.pixels = codes;
    return s;
}

// Lets an exception from loadFromStream pass to the caller. The file bytes outlive the stream,
// which reads them through a span.
std::unique_ptr<TBitmap> loaded(const QByteArray& file)
{
    auto bitmap = std::make_unique<TBitmap>();
    TMemoryStream stream(bytesOf(file));
    bitmap->loadFromStream(stream);
    return bitmap;
}

void compareImages(const QImage& actual, const QImage& expected)
{
    // Sizes come first because a mismatch returns here, before the loops could ask for pixels
    // outside the actual image. A failure leaves only this helper; the calling test goes on to its
    // next line.
    QCOMPARE(actual.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QVERIFY2(actual.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QString("pixel %1,%2: %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(actual.pixel(x, y), 8, 16)
                                    .arg(expected.pixel(x, y), 8, 16)));
}

} // namespace

// Qt Test runs each function ending in _data before its namesake and then the namesake once per
// row, so column names and types must agree with the QFETCH lines.
class TestBitmap : public QObject {
    Q_OBJECT

private slots:
    void readsEveryLayout_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::addColumn<bool>("monochrome");

        const auto paletteColor = [](const QList<QRgb>& palette) {
            // The function holds its own copy of the palette and so does not depend on the fixture
            // it came from.
            return std::function<QRgb(quint32)>([palette](quint32 v) { return palette[v]; });
        };
        {
            const auto rows = grid([](int x, int y) { return quint32((x + 2 * y) % 3 == 0); });
            const BmpFields s = indexedFields(1, 2, rows);
            QTest::newRow("1 bit") << bmpFile(s) << imageOf(rows, paletteColor(s.palette)) << s.palette << true;
        }
        {
            const auto rows = grid([](int x, int y) { return quint32(x + 5 * y) % 16; });
            const BmpFields s = indexedFields(4, 16, rows);
            QTest::newRow("4 bit") << bmpFile(s) << imageOf(rows, paletteColor(s.palette)) << s.palette << false;
        }
        {
            const auto rows = grid([](int x, int y) { return quint32(x * 7 + y * 3 + 1) % 20; });
            const BmpFields s = indexedFields(8, 20, rows);
            QTest::newRow("8 bit, 20 colours") << bmpFile(s) << imageOf(rows, paletteColor(s.palette)) << s.palette
                                               << false;
            // The core header has no field for the number of colours, so the table must have the
            // full 256 entries that 8 bits imply, although the rows use only 20.
            const BmpFields core = indexedFields(8, 256, rows, 12);
            QTest::newRow("8 bit, core header") << bmpFile(core) << imageOf(rows, paletteColor(core.palette))
                                                << core.palette << false;
            const BmpFields v4 = indexedFields(8, 20, rows, 108);
            QTest::newRow("8 bit, v4 header") << bmpFile(v4) << imageOf(rows, paletteColor(v4.palette)) << v4.palette
                                              << false;
        }
        {
            // Each channel fits its 5 bits: red reaches 24, green 19, blue 18. Overflow would leak
            // into the next channel and blur which mask was read wrongly.
            const auto rows =
                grid([](int x, int y) { return quint32((x * 6) << 10 | (y * 9 + 1) << 5 | (x + y * 7)); });
            BmpFields s;
            s.bitCount = 16;
            s.width = W;
            s.height = H;
            s.pixels = packRows(rows, 16);
            // Plain 16-bit files carry no masks; the expectation spells out the 5-5-5 split the
            // reader has to assume.
            const QImage expected = imageOf(rows, [](quint32 v) { return fromMasks(v, 0x7C00, 0x03E0, 0x001F); });
            QTest::newRow("16 bit 5-5-5") << bmpFile(s) << expected << QList<QRgb>() << false;
        }
        {
            const auto rows =
                grid([](int x, int y) { return quint32((x * 6) << 11 | (y * 20 + 3) << 5 | (x + y * 7)); });
            BmpFields s;
            s.bitCount = 16;
            s.compression = 3;
            s.masks[0] = 0xF800;
            s.masks[1] = 0x07E0;
            s.masks[2] = 0x001F;
            s.width = W;
            s.height = H;
            s.pixels = packRows(rows, 16);
            const QImage expected = imageOf(rows, [](quint32 v) { return fromMasks(v, 0xF800, 0x07E0, 0x001F); });
            QTest::newRow("16 bit bitfields 5-6-5") << bmpFile(s) << expected << QList<QRgb>() << false;
            // The bytes differ from the file above only in the header size field: the masks follow
            // at byte 54 in both, once behind a 40-byte header and once inside a 52-byte one, and
            // the pixels start at 66 either way.
            s.headerBytes = 52;
            QTest::newRow("16 bit 5-6-5, masks in a v2 header") << bmpFile(s) << expected << QList<QRgb>() << false;
        }
        {
            // Channels narrower and wider than a byte; the top-right pixel has every bit set.
            const struct {
                const char* name;
                int bitCount;
                quint32 red, green, blue;
            } layouts[] = {
                {"16 bit bitfields 2-3-1", 16, 0x0030, 0x000E, 0x0001},
                {"16 bit bitfields 3-10-3", 16, 0xE000, 0x1FF8, 0x0007},
                {"16 bit bitfields 4-4-4, blue absent", 16, 0x0F00, 0x00F0, 0},
                {"32 bit bitfields 10-10-10", 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
                {"32 bit bitfields 7-18-7", 32, 0xFE000000, 0x01FFFF80, 0x0000007F},
            };
            for (const auto& l : layouts) {
                const quint32 pixelBits = l.bitCount == 32 ? 0xFFFFFFFFu : 0xFFFFu;
                // Spreads values over the whole pixel word; the unsigned products wrap, and the
                // AND keeps them within the pixel's width. The pixel with every bit set must reach
                // 255 in each channel present, so the layout without blue gives 255, 255, 0.
                const auto rows = grid([pixelBits](int x, int y) {
                    return x == W - 1 && y == 0 ? pixelBits : (quint32(x) * 2654435761u + quint32(y) * 40503u) & pixelBits;
                });
                BmpFields s = validBitfields(l.bitCount, l.red, l.green, l.blue);
                s.pixels = packRows(rows, l.bitCount);
                const QImage expected =
                    imageOf(rows, [l](quint32 v) { return fromMasks(v, l.red, l.green, l.blue); });
                QTest::newRow(l.name) << bmpFile(s) << expected << QList<QRgb>() << false;
            }
        }
        {
            const auto rows = grid([](int x, int y) { return rgbOfPixel(x, y) & RGB_MASK; });
            const QImage expected = imageOf(rows, [](quint32 v) { return QRgb(v); });
            QTest::newRow("24 bit") << bmpFile(validRgb24()) << expected << QList<QRgb>() << false;
            // The rows go in from the top and the height is negative; the expected image stays the
            // same, which shows that only the storage order changed.
            BmpFields topDown = validRgb24();
            topDown.height = -H;
            topDown.pixels = packRows(rows, 24, true);
            QTest::newRow("24 bit top-down") << bmpFile(topDown) << expected << QList<QRgb>() << false;
            // Moves bfOffBits from 54 to 60, so the reader has to go by that field instead of
            // continuing where the header ended.
            BmpFields gap = validRgb24();
            gap.gap = 6;
            QTest::newRow("24 bit, pixel data 6 bytes after the header") << bmpFile(gap) << expected << QList<QRgb>()
                                                                       << false;
        }
        {
            // Rows go from the stream into the image in pieces of about 256 KiB: 700 x 400 pixels
            // of 24 bits take four.
            const auto noise = [](int x, int y) { return (quint32(x) * 2654435761u + quint32(y) * 40503u) & RGB_MASK; };
            // A row has 2100 bytes, so the whole is 840000. The varied pixels make a piece put at
            // the wrong row visible, and the top-down twin checks the placement in the other
            // direction.
            const auto rows = grid(noise, 700, 400);
            const QImage expected = imageOf(rows, [](quint32 v) { return QRgb(v); });
            BmpFields s;
            s.width = 700;
            s.height = 400;
            s.pixels = packRows(rows, 24);
            QTest::newRow("24 bit, 700 x 400, read in pieces") << bmpFile(s) << expected << QList<QRgb>() << false;
            s.height = -400;
            s.pixels = packRows(rows, 24, true);
            QTest::newRow("24 bit top-down, 700 x 400, read in pieces") << bmpFile(s) << expected << QList<QRgb>()
                                                                        << false;
        }
        {
            // The top byte carries an alpha that a bitmap ignores.
            const auto rows = grid([](int x, int y) { return (rgbOfPixel(x, y) & RGB_MASK) | quint32(x * 50) << 24; });
            // The stored alpha runs from 0 to 200 across a row, while the expected pixels are
            // opaque throughout.
            const QImage expected = imageOf(rows, [](quint32 v) { return QRgb(v & RGB_MASK); });
            BmpFields s;
            s.bitCount = 32;
            s.width = W;
            s.height = H;
            s.pixels = packRows(rows, 32);
            QTest::newRow("32 bit, alpha ignored") << bmpFile(s) << expected << QList<QRgb>() << false;
            s.headerBytes = 124;
            s.compression = 3;
            s.masks[0] = 0x00FF0000;
            s.masks[1] = 0x0000FF00;
            s.masks[2] = 0x000000FF;
            QTest::newRow("32 bit bitfields, v5 header") << bmpFile(s) << expected << QList<QRgb>() << false;
            // A bitmap is drawn by its colour key: an alpha mask changes nothing.
            s.alphaMask = 0xFF000000;
            QTest::newRow("32 bit bitfields, v5 header with an alpha mask") << bmpFile(s) << expected << QList<QRgb>()
                                                                            << false;
        }
        {
            // Rows left partly unwritten by the delta are expected to show palette entry 0, not
            // black: here that is 3, 255, 0.
            const BmpFields s = rleFields(8, Rle8Codes, 3);
            QTest::newRow("RLE8 with absolute run, delta and end of bitmap")
                << bmpFile(s) << imageOf(Rle8Indices, paletteColor(s.palette)) << s.palette << false;
        }
        {
            const BmpFields s = rleFields(4, Rle4Codes, 2);
            QTest::newRow("RLE4 with absolute run")
                << bmpFile(s) << imageOf(Rle4Indices, paletteColor(s.palette)) << s.palette << false;
        }
    }

    void readsEveryLayout()
    {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        QFETCH(QList<QRgb>, palette);
        QFETCH(bool, monochrome);
        const auto bitmap = loaded(file);
        // The decoded image has one format whatever the file's bit count; the original depth
        // survives only in palette and monochrome.
        QCOMPARE(bitmap->image().format(), QImage::Format_RGB32);
        compareImages(bitmap->image(), expected);
        // Compares length as well as colours: a file with 20 entries must give 20, not a table
        // filled up to 256.
        QCOMPARE(bitmap->palette(), palette);
        QCOMPARE(bitmap->monochrome(), monochrome);
        QCOMPARE(bitmap->pixel(W - 1, 0), expected.pixel(W - 1, 0));
    }

    void zeroLengthGivesEmptyBitmap()
    {
        TBitmap bitmap;
        // Gives the bitmap a picture first, so that the test shows it being cleared by the empty
        // stream and not merely staying empty.
        bitmap.setSize(4, 4);
        TMemoryStream stream;
        bitmap.loadFromStream(stream);
        QCOMPARE(bitmap.width(), 0);
        QCOMPARE(bitmap.height(), 0);
        QVERIFY(bitmap.empty());
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QString readError = "Stream-Lesefehler";
        const QString invalid = "Bitmap ist ungültig";
        const QByteArray rgb24 = bmpFile(validRgb24());
        const QByteArray indexed8 = bmpFile(validIndexed8());

        // One byte is already a failure, whereas a stream of no bytes is a valid empty bitmap, as
        // zeroLengthGivesEmptyBitmap checks.
        QTest::newRow("1 byte") << QByteArray("B") << "EReadError" << readError;
        QTest::newRow("13 bytes") << rgb24.left(13) << "EReadError" << readError;
        QTest::newRow("14 bytes without BM") << QByteArray("XM").append(12, '\0') << "EInvalidGraphic" << invalid;
        QTest::newRow("info header cut short") << rgb24.left(30) << "EReadError" << readError;
        // Leaves 30 of the 80 palette bytes, which ends the file in the middle of the eighth
        // entry.
        QTest::newRow("palette cut short") << indexed8.left(14 + 40 + 30) << "EReadError" << readError;
        // The byte cut off is only padding of the last stored row, yet the row counts as
        // incomplete.
        QTest::newRow("pixel data one byte short") << rgb24.chopped(1) << "EReadError" << readError;
        // The 12 bytes hold the bottom row and the run of 9s, but neither the end of that line nor
        // the end of the bitmap.
        QTest::newRow("RLE8 ends inside a row") << bmpFile(rleFields(8, Rle8Codes.left(12), 3)) << "EReadError"
                                                << readError;
        // The absolute run announces 3 indices and the file ends after the first.
        QTest::newRow("RLE8 absolute run cut") << bmpFile(rleFields(8, Rle8Codes.left(5), 3)) << "EReadError"
                                               << readError;
        QTest::newRow("RLE4 absolute run cut") << bmpFile(rleFields(4, Rle4Codes.left(7), 2)) << "EReadError"
                                               << readError;
        // Files of a few bytes whose headers promise pictures of up to 512 MiB.
        QTest::newRow("RLE8 of 16384 x 8192 ending in its first row")
            << bmpFile(rleFields(8, Rle8Codes.left(12), 8192, 16384)) << "EReadError" << readError;
        // At 4 bytes a pixel this width times 8 stays just under 512 MiB, so the size is accepted
        // and the missing codes are what fails. One pixel wider, as in the 16777216 x 1 row
        // further down, is refused for its size instead.
        QTest::newRow("RLE8 of 16777215 x 8 ending in its first row")
            << bmpFile(rleFields(8, Rle8Codes.left(12), 8, 16777215)) << "EReadError" << readError;
        QTest::newRow("24 bit of 16384 x 8192 with one row of pixels")
            << changed(validRgb24(), [](BmpFields& s) {
                   s.width = 16384;
                   s.height = 8192;
                   // Exactly one row of 49152 bytes, which needs no padding, where the header
                   // promises 8192 of them.
                   s.pixels = QByteArray(16384 * 3, '\x40');
               }) << "EReadError" << readError;

        const auto invalidRow = [&](const char* name, const QByteArray& file) {
            QTest::newRow(name) << file << "EInvalidGraphic" << invalid;
        };
        invalidRow("header size 64", changed(validRgb24(), [](BmpFields& s) { s.headerBytes = 64; }));
        invalidRow("2 bits per pixel", changed(validRgb24(), [](BmpFields& s) { s.bitCount = 2; }));
        invalidRow("RLE8 with 24 bits", changed(validRgb24(), [](BmpFields& s) { s.compression = 1; }));
        invalidRow("JPEG compression", changed(validRgb24(), [](BmpFields& s) { s.compression = 4; }));
        invalidRow("2 planes", changed(validRgb24(), [](BmpFields& s) { s.planes = 2; }));
        invalidRow("width 0", changed(validRgb24(), [](BmpFields& s) { s.width = 0; }));
        invalidRow("top-down RLE", bmpFile(rleFields(8, Rle8Codes, -3)));
        // The table really has 20 entries. Expecting the invalid-graphic failure means the count
        // must be judged before the table is read, since reading 257 entries would run out of
        // bytes first.
        invalidRow("257 palette entries", changed(validIndexed8(), [](BmpFields& s) { s.colorsUsed = 257; }));
        // 0xF0F0 has two separate groups of ones, so it has no single shift and largest value.
        invalidRow("split red mask", bmpFile(validBitfields(16, 0xF0F0, 0x0F00, 0x000F)));
        // Red and green share bit 0x0400.
        invalidRow("overlapping masks", bmpFile(validBitfields(16, 0x7C00, 0x07E0, 0x001F)));
        invalidRow("mask beyond the 16 bits of a pixel", bmpFile(validBitfields(16, 0x7C00, 0x03E0, 0x1F0000)));

        const QString outOfResources = QString::fromUtf8("Systemressourcen erschöpft.");
        // The file holds only the pixels of a 5 x 3 picture, so this failure also shows that the
        // size is judged before any shortage of data.
        QTest::newRow("100000 x 100000") << changed(validRgb24(), [](BmpFields& s) {
            s.width = 100000;
            s.height = 100000;
        }) << "EOutOfResources" << outOfResources;
        QTest::newRow("RLE8 of 16777216 x 1, wider than any view")
            << bmpFile(rleFields(8, Rle8Codes, 1, 16777216)) << "EOutOfResources" << outOfResources;
        QTest::newRow("top-down height -2^31") << changed(validRgb24(), [](BmpFields& s) {
            s.width = 1;
            // Its positive counterpart does not fit in 32 signed bits, so the sign cannot simply
            // be flipped in the field's own type.
            s.height = std::numeric_limits<qint32>::min();
        }) << "EOutOfResources" << outOfResources;
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TBitmap bitmap;
        TMemoryStream stream(bytesOf(file));
        // The bitmap is still alive when the count is taken again, so a picture it had kept after
        // the failure would show in the difference.
        const qint64 allocatedBefore = ImageLimits::allocatedBytes();
        expectFailure([&] { bitmap.loadFromStream(stream); }, failure, message);
        // Every bound is checked before the picture is allocated.
        QCOMPARE(ImageLimits::allocatedBytes(), allocatedBefore);
    }

    void fullChannelsReadWhite_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Fills the whole grid with one word and takes the fields by value, so the fixture passed
        // in keeps its own pixels.
        const auto white = [](BmpFields s, quint32 word) {
            s.pixels = packRows(grid([word](int, int) { return word; }), s.bitCount);
            return bmpFile(s);
        };
        BmpFields rgb16;
        rgb16.bitCount = 16;
        rgb16.width = W;
        rgb16.height = H;
        QTest::newRow("16 bit 5-5-5") << white(rgb16, 0x7FFF);
        QTest::newRow("16 bit bitfields 5-6-5") << white(validBitfields(16, 0xF800, 0x07E0, 0x001F), 0xFFFF);
        // One bit per channel is the extreme case: the value 1 is already the largest and has to
        // become 255.
        QTest::newRow("16 bit bitfields 1-1-1") << white(validBitfields(16, 0x0004, 0x0002, 0x0001), 0x0007);
    }

    // Widened by shifting, a 5-bit 31 would read 248: white would show grey.
    void fullChannelsReadWhite()
    {
        QFETCH(QByteArray, file);
        const auto bitmap = loaded(file);
        // Compared as hexadecimal text so that a failure shows readable channels instead of a
        // decimal number.
        QCOMPARE(QString::number(bitmap->pixel(0, 0), 16), QString::number(qRgb(255, 255, 255), 16));
    }

    void transparentColorIsBottomLeftOrWhite()
    {
        const auto rgb = loaded(bmpFile(validRgb24()));
        // Bottom-left is x 0 in the last row, so the expected colour is 10, 140, 5.
        QCOMPARE(rgb->transparentColor(), rgbOfPixel(0, H - 1));

        // Bottom-left index 0 is dark here; a monochrome bitmap still takes white.
        const auto rows = grid([](int, int) { return 0u; });
        const BmpFields s = indexedFields(1, 2, rows);
        const auto mono = loaded(bmpFile(s));
        // Makes sure that the corner is not white, so that the white answer below can come only
        // from the monochrome rule.
        QCOMPARE(mono->pixel(0, H - 1), s.palette[0]);
        QCOMPARE(mono->transparentColor(), QRgb(0xFFFFFFFF));
    }

    void saveLoadRoundTrip_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::addColumn<bool>("monochrome");
        QTest::addColumn<int>("bitCount");

        const QImage rgb = imageOf(grid([](int x, int y) { return rgbOfPixel(x, y); }), [](quint32 v) { return v; });
        const QList<QRgb> palette = makePalette(20);
        const QImage indexed =
            imageOf(grid([](int x, int y) { return quint32(x * 3 + y) % 20; }), [&](quint32 v) { return palette[v]; });
        const QList<QRgb> blackWhite{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        const QImage mono =
            imageOf(grid([](int x, int y) { return quint32(x + y) % 2; }), [&](quint32 v) { return blackWhite[v]; });

        QTest::newRow("no palette: 24 bits") << rgb << QList<QRgb>() << false << 24;
        QTest::newRow("palette colours only: 8 bits") << indexed << palette << false << 8;
        QTest::newRow("monochrome: 1 bit") << mono << blackWhite << true << 1;
        // The palette is offered but does not hold the picture's colours. Saving with 8 bits would
        // change pixels, so the writer must fall back to 24.
        QTest::newRow("a pixel outside the palette: 24 bits") << rgb << palette << false << 24;
    }

    void saveLoadRoundTrip()
    {
        QFETCH(QImage, image);
        QFETCH(QList<QRgb>, palette);
        QFETCH(bool, monochrome);
        QFETCH(int, bitCount);
        TBitmap original;
        original.setImage(image, palette, monochrome);
        TMemoryStream stream;
        original.saveToStream(stream);
        // The bit count lies at byte 28: 14 for the file header, then 4 for the header size, 8 for
        // width and height and 2 for planes.
        QCOMPARE(qFromLittleEndian<quint16>(qbytes(stream.bytes()).constData() + 28), quint16(bitCount));

        const auto copy = loaded(qbytes(stream.bytes()));
        compareImages(copy->image(), image);
        // A palette returns only from the indexed depths; a 24-bit file is expected to come back
        // without one, even if the original had it.
        QCOMPARE(copy->palette(), bitCount <= 8 ? palette : QList<QRgb>());
        QCOMPARE(copy->monochrome(), monochrome);
    }

    void drawLeavesTransparentColourOut_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("scale");
        QTest::newRow("transparent, own size") << true << 1;
        QTest::newRow("transparent, doubled") << true << 2;
        QTest::newRow("opaque, doubled") << false << 2;
    }

    void drawLeavesTransparentColourOut()
    {
        QFETCH(bool, transparent);
        QFETCH(int, scale);
        const QRgb magenta = qRgb(255, 0, 255);
        const QRgb backdrop = qRgb(0, 128, 0);
        QImage source = imageOf(grid([](int x, int y) { return rgbOfPixel(x, y); }), [](quint32 v) { return v; });
        source.setPixel(0, H - 1, magenta);
        // A second pixel in the corner's colour shows that the key applies by colour and not just
        // to the corner itself.
        source.setPixel(3, 0, magenta);
        TBitmap bitmap;
        bitmap.setImage(source);
        bitmap.setTransparent(transparent);

        const auto check = [&](QRgb leftOut) {
            // One spare pixel on each side, with the bitmap drawn from 1,1, lets a drawing that
            // spills over the top-left edge show up at 0,0.
            QImage target(W * scale + 2, H * scale + 2, QImage::Format_RGB32);
            target.fill(backdrop);
            {
                // The braces end the painter before the target is read, so its drawing is finished
                // by then.
                QPainter painter(&target);
                bitmap.draw(painter, QRect(1, 1, W * scale, H * scale));
            }
            for (int y = 0; y < H * scale; ++y) {
                for (int x = 0; x < W * scale; ++x) {
                    // Integer division maps a doubled target back to its source: target columns 6
                    // and 7 both belong to column 3. Exact equality leaves no room for smoothing,
                    // which would blend the key colour into its neighbours.
                    const QRgb color = source.pixel(x / scale, y / scale);
                    const QRgb expected = transparent && color == leftOut ? backdrop : color;
                    QCOMPARE(QRgb(target.pixel(x + 1, y + 1)), expected);
                }
            }
            QCOMPARE(QRgb(target.pixel(0, 0)), backdrop);
        };
        check(magenta);
        // A failed QCOMPARE inside the lambda returns only from the lambda, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        // A new bottom-left colour becomes the transparent one; magenta is drawn again.
        const QRgb newKey = qRgb(1, 2, 3);
        // The same change goes into source, which serves as the expectation. The pixel at 3,0
        // stays magenta and must now be drawn, which a key remembered from the first draw would
        // prevent.
        bitmap.setPixel(0, H - 1, newKey);
        source.setPixel(0, H - 1, newKey);
        check(newKey);
    }

    void setSizeKeepsPixelsAndFillsBlack()
    {
        TBitmap bitmap;
        bitmap.setImage(imageOf(grid([](int x, int y) { return rgbOfPixel(x, y); }), [](quint32 v) { return v; }));
        int changes = 0;
        // Attached after setImage, so the count covers only the calls that follow.
        bitmap.onChange = [&](TGraphic&) { ++changes; };
        // Grows the width from 5 to 7 and cuts the height from 3 to 2 in one call, which must
        // report a single change.
        bitmap.setSize(W + 2, 2);
        QCOMPARE(changes, 1);
        QCOMPARE(bitmap.width(), W + 2);
        QCOMPARE(bitmap.height(), 2);
        QCOMPARE(bitmap.pixel(W - 1, 1), rgbOfPixel(W - 1, 1));
        QCOMPARE(bitmap.pixel(W, 0), qRgb(0, 0, 0));
        QCOMPARE(bitmap.pixel(W + 1, 1), qRgb(0, 0, 0));
        // Outside the bitmap the answer is 0 with no alpha, distinct from the opaque black of the
        // newly added pixels at columns 5 and 6.
        QCOMPARE(bitmap.pixel(W + 2, 0), QRgb(0));
        bitmap.setPixel(W + 1, 1, qRgb(9, 8, 7));
        QCOMPARE(changes, 2);
        QCOMPARE(bitmap.pixel(W + 1, 1), qRgb(9, 8, 7));
        // 16384 x 16384 pixels of 4 bytes are 1 GiB, twice the largest size the loading tests let
        // through to the read.
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, bitmap.setSize(1 << 14, 1 << 14));
    }

    void nearestPaletteIndex_data()
    {
        QTest::addColumn<QList<QRgb>>("palette");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<int>("index");
        const QList<QRgb> palette{qRgb(0, 0, 0), qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(200, 0, 0)};
        QTest::newRow("exact") << palette << qRgb(0, 200, 0) << 2;
        // The squared distance to 200, 0, 0 is 6400 + 100 = 6500, against 14400 + 100 = 14500 to
        // black.
        QTest::newRow("nearest by squared distance") << palette << qRgb(120, 10, 0) << 1;
        QTest::newRow("equal entries: first wins") << palette << qRgb(200, 0, 0) << 1;
        // Black, red and green are each 20000 away, so the lowest index has to win the tie.
        QTest::newRow("equal distance: first wins") << palette << qRgb(100, 100, 0) << 0;
        QTest::newRow("no palette") << QList<QRgb>() << qRgb(1, 2, 3) << -1;
    }

    void nearestPaletteIndex()
    {
        QFETCH(QList<QRgb>, palette);
        QFETCH(QRgb, color);
        QFETCH(int, index);
        TBitmap bitmap;
        // A palette alone is enough for the search; the bitmap is given no picture.
        bitmap.setPalette(palette);
        QCOMPARE(bitmap.nearestPaletteIndex(color), index);
    }
};

// Runs without a GUI application object: the tests paint into QImage only and open no window.
QTEST_GUILESS_MAIN(TestBitmap)
#include "test_bitmap.moc"
