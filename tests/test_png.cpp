/*
 * Tests reading, drawing, saving and encoding of PNG images against files built in memory. A
 * Fixture describes a picture; libpng writes it out as a sound file, and a set of editing helpers
 * then takes that file apart into chunks, changes one thing and reassembles it with correct CRCs,
 * so that a failure can be tied to the change. The results go through TPNGObject or PngFormat and
 * are compared with expected classes, messages and alpha lists, or with what Qt's own PNG reader
 * makes of the same bytes. Most tests come as a pair, where a _data method fills a table of rows
 * and Qt Test runs the method of the same name once per row. The noise pictures depend on nothing
 * but their arguments, and several tests rely on this to build the same picture twice.
 */
#include "base/exceptions.h"
#include "base/memorystream.h"
#include "formats/png/pngerrors.h"
#include "formats/png/pngformat.h"
#include "formats/png/pngwriter.h"
#include "imaging/qtraster.h"
#include "kinds/pngobject.h"
#include "tests/expectfailure.h"
#include "tests/qtbytes.h"

#include <png.h>
#include <zlib.h>

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The reader's messages, as the user reads them.
const QString InvalidHeaderText = QStringLiteral(
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains "
    "an invalid header. This file may be corruped, try obtaining it again.");
const QString UnexpectedEndText = QStringLiteral(
    "This \"Portable Network Graphics\" image is invalid because the decoder found an unexpected "
    "end of the file.");
const QString IhdrNotFirstText = QStringLiteral(
    "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
    "(IHDR chunk is not the first)");
const QString UnknownCriticalText = QStringLiteral(
    "This \"Portable Network Graphics\" image contains an unknown critical part which could not "
    "be decoded.");
const QString CrcText = QStringLiteral(
    "This \"Portable Network Graphics\" image is not valid because it contains invalid pieces of "
    "data (crc error)");
const QString IhdrText = QStringLiteral(
    "The \"Portable Network Graphics\" image could not be loaded because one of its main piece of "
    "data (ihdr) might be corrupted");
const QString SizeText = QStringLiteral(
    "This \"Portable Network Graphics\" image is not supported because either it's width or "
    "height exceeds the maximum size, which is 65535 pixels length.");
const QString CompressionText = QStringLiteral(
    "This \"Portable Network Graphics\" image is encoded with an unknown compression scheme which "
    "could not be decoded.");
const QString InterlaceText = QStringLiteral(
    "This \"Portable Network Graphics\" image uses an unknown interlace scheme which could not be "
    "decoded.");
const QString MissingPartsText = QStringLiteral(
    "This \"Portable Network Graphics\" image is invalid because it has missing image parts.");
// Only the start of the message: the rows that expect it append zlib's description and code, such
// as "data error (-3)".
const QString ZlibText = QStringLiteral(
    "Could not decompress the image because it contains invalid compressed data.\r\n Description: ");
const QString PaletteText = QStringLiteral(
    "The \"Portable Network Graphics\" image contains an invalid palette.");
const QString NoDataText = QStringLiteral("This \"Portable Network Graphics\" image contains no data.");

// A PNG to write with libpng: the header, every sample at the file's bit depth (channels in
// file order, row by row), and the palette and transparency chunks.
struct Fixture {
    int width = 8;
    int height = 6;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Must hold width x height x channels values, each below 2 to the power of bitDepth. In a
    // palette image a sample is an index into palette.
    std::vector<quint16> samples;
    std::vector<png_color> palette;
    // May be shorter than palette: PNG takes the entries it doesn't reach as opaque.
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    // A grey image uses the gray member, an RGB image red, green and blue, at the image's own bit
    // depth.
    std::optional<png_color_16> key;    // tRNS of a grey or RGB image
};

// Samples per pixel. Grey and palette images both fall to the default, with one value or one index
// per pixel.
int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Samples from a fixed-seed generator over the whole range of the bit depth (of the palette
// for palette images, whose colours are drawn too).
Fixture noiseFixture(int colorType, int bitDepth, int width = 29, int height = 19, bool interlaced = false)
{
    Fixture f;
    f.width = width;
    f.height = height;
    f.colorType = colorType;
    f.bitDepth = bitDepth;
    f.interlaced = interlaced;
    // The seed comes from the arguments, so equal calls give equal pictures. RGB (2) at 8 bits and
    // 8 x 6 pixels starts at 262 + 56 + 24 + 6 = 348. Interlacing is left out of it, so the
    // interlaced variant has the same pixels.
    quint32 state = quint32(colorType * 131 + bitDepth * 7 + width * 3 + height);
    const auto next = [&state] {
        // The unsigned product wraps at 32 bits by design. The lowest bits of such a generator
        // repeat after a few steps, so the shift below drops eight of them.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // 65536 at 16 bits, which needs the 32-bit type; the remainder then fits a quint16 again.
    const quint32 range = 1u << bitDepth;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette gets as many entries as the bit depth can address, so whatever index is
        // drawn below has a colour. The colours come from the same sequence and so must be drawn
        // before the samples to keep the pictures as they are.
        for (quint32 i = 0; i < range; ++i)
            f.palette.push_back({png_byte(next()), png_byte(next()), png_byte(next())});
    }
    f.samples.resize(size_t(width * height * channelsOf(colorType)));
    for (quint16& sample : f.samples)
        sample = quint16(next() % range);
    return f;
}

// The rows as the file holds them before filtering: big-endian 16-bit samples, sub-byte
// samples packed from the most significant bit.
std::vector<std::vector<png_byte>> packedRows(const Fixture& f)
{
    const int perRow = f.width * channelsOf(f.colorType);
    std::vector<std::vector<png_byte>> rows(size_t(f.height));
    for (int y = 0; y < f.height; ++y) {
        std::vector<png_byte>& row = rows[size_t(y)];
        // Rounded up to whole bytes: 29 samples of 1 bit take (29 + 7) / 8 = 4 bytes. Starting
        // from zero lets the samples be OR-ed in and leaves the padding bits 0.
        row.assign(size_t((perRow * f.bitDepth + 7) / 8), 0);
        for (int i = 0; i < perRow; ++i) {
            const quint16 sample = f.samples[size_t(y * perRow + i)];
            if (f.bitDepth == 16) {
                row[size_t(2 * i)] = png_byte(sample >> 8);
                row[size_t(2 * i + 1)] = png_byte(sample);
            } else {
                // At 2 bits, sample 0 is shifted by 6 into the top of byte 0 and sample 3 (bit 6)
                // by 0 into its bottom. At 8 bits the shift is 0 and each sample fills its own
                // byte.
                const int bit = i * f.bitDepth;
                row[size_t(bit / 8)] |= png_byte(sample << (8 - f.bitDepth - bit % 8));
            }
        }
    }
    return rows;
}

// libpng's write callback. The io pointer is the QByteArray that writePng hands to
// png_set_write_fn.
void appendToByteArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Nothing is buffered, but libpng still needs a function here: given none, it would fall back on
// its own, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// The libpng handles live in the caller, so they are still reachable after a longjmp out of
// writePng and encode can release them on success and failure alike.
struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Arms setjmp, so it owns nothing with a destructor.
bool writePng(Writer& w, const Fixture& f, png_bytepp rows, QByteArray* out)
{
    // Without handlers of our own, a libpng error prints its message and jumps to the setjmp
    // below.
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    w.info = png_create_info_struct(w.png);
    // Returns 0 when armed, and a second time with another value when a libpng call further down
    // fails.
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_write_fn(w.png, out, appendToByteArray, flushNothing);
    png_set_IHDR(w.png, w.info, png_uint_32(f.width), png_uint_32(f.height), f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (!f.palette.empty())
        png_set_PLTE(w.png, w.info, f.palette.data(), int(f.palette.size()));
    if (!f.paletteAlpha.empty())
        png_set_tRNS(w.png, w.info, f.paletteAlpha.data(), int(f.paletteAlpha.size()), nullptr);
    if (f.key)
        png_set_tRNS(w.png, w.info, nullptr, 0, &*f.key);
    png_write_info(w.png, w.info);
    png_set_interlace_handling(w.png);
    png_write_image(w.png, rows);
    png_write_end(w.png, nullptr);
    return true;
}

QByteArray encode(const Fixture& f)
{
    // Owns the bytes that rowPointers refers to, so it must stay alive and unchanged until
    // writePng returns.
    std::vector<std::vector<png_byte>> rows = packedRows(f);
    std::vector<png_bytep> rowPointers;
    for (std::vector<png_byte>& row : rows)
        rowPointers.push_back(row.data());
    QByteArray out;
    Writer writer;
    const bool written = writePng(writer, f, rowPointers.data(), &out);
    // Released before the result is looked at, so both outcomes pass through here.
    png_destroy_write_struct(&writer.png, &writer.info);
    if (!written)
        qFatal("libpng refused to write the fixture");
    return out;
}

// The image data before compression: each row with filter type 0 (none).
QByteArray unfilteredImageData(const Fixture& f)
{
    // Holds for fixtures that are not interlaced, since Adam7 stores its rows pass by pass. The 8
    // x 6 RGB fixture gives 6 rows of 1 + 24 bytes, 150 in all, and the failure rows compute their
    // cuts from that.
    QByteArray raw;
    for (const std::vector<png_byte>& row : packedRows(f)) {
        raw.append('\0');
        raw.append(reinterpret_cast<const char*>(row.data()), qsizetype(row.size()));
    }
    return raw;
}

QByteArray zlibCompress(const QByteArray& raw)
{
    // Goes in as the room available and comes back as the bytes used. The bound covers data that
    // doesn't compress, so compress can't run out of room.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    out.resize(qsizetype(size));
    return out;
}

// Big-endian, as PNG stores its lengths and CRCs and zlib its checksum.
void appendUInt32(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// The inverse of appendUInt32. The caller makes sure that four bytes follow at.
quint32 readUInt32(const QByteArray& bytes, qsizetype at)
{
    // Read as unsigned bytes, or a value from 0x80 up would be sign-extended and spoil the bytes
    // above it.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Length and CRC are not kept, because assemble works them out again from these two fields.
struct Chunk {
    QByteArray type;
    QByteArray data;
};

QList<Chunk> chunksOf(const QByteArray& png)
{
    QList<Chunk> chunks;
    // Starts behind the 8-byte signature. A chunk takes 12 bytes besides its data: length, type
    // and CRC, 4 each. An IEND without data is exactly 12 bytes, so the comparison has to admit
    // equality.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = readUInt32(png, at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The signature and the chunks, each with its correct CRC.
QByteArray assemble(const QList<Chunk>& chunks)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& chunk : chunks) {
        // The CRC covers type and data but not the length, and the length counts the data alone.
        const QByteArray typeAndData = chunk.type + chunk.data;
        appendUInt32(out, quint32(chunk.data.size()));
        out += typeAndData;
        appendUInt32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                                        uInt(typeAndData.size()))));
    }
    return out;
}

// Gives the first chunk of that type, or -1. The editing helpers use the result as an index
// without checking it, so they must be given a type that the file contains.
qsizetype indexOfChunk(const QList<Chunk>& chunks, const char* type)
{
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type == type)
            return i;
    }
    return -1;
}

// A copy of png with its chunk list changed by edit and every CRC recomputed.
QByteArray edited(const QByteArray& png, const std::function<void(QList<Chunk>&)>& edit)
{
    // The CRCs are made after the edit, so the reader gets past them to the change itself. A case
    // about a bad CRC therefore has to alter the finished bytes.
    QList<Chunk> chunks = chunksOf(png);
    edit(chunks);
    return assemble(chunks);
}

// Index counts within the IHDR data: 0 width, 4 height, 8 bit depth, 9 colour type, 10
// compression, 11 filter, 12 interlace. IHDR must be the first chunk of png.
QByteArray withHeaderByte(const QByteArray& png, int index, char value)
{
    return edited(png, [&](QList<Chunk>& chunks) { chunks[0].data[index] = value; });
}

// For the two four-byte fields, width at 0 and height at 4.
QByteArray withHeaderUInt32(const QByteArray& png, int index, quint32 value)
{
    return edited(png, [&](QList<Chunk>& chunks) {
        QByteArray field;
        appendUInt32(field, value);
        chunks[0].data.replace(index, 4, field);
    });
}

// With several chunks of the type, the new one goes before the first of them.
QByteArray withChunkBefore(const QByteArray& png, const char* before, const Chunk& chunk)
{
    return edited(png, [&](QList<Chunk>& chunks) { chunks.insert(indexOfChunk(chunks, before), chunk); });
}

// Placed right before IEND, which in the files from encode comes after the last IDAT.
QByteArray withChunkAfterImageData(const QByteArray& png, const Chunk& chunk)
{
    return withChunkBefore(png, "IEND", chunk);
}

// Takes out the first chunk of the type and leaves any further ones, so a file without image data
// needs a source that has a single IDAT.
QByteArray withoutChunk(const QByteArray& png, const char* type)
{
    return edited(png, [&](QList<Chunk>& chunks) { chunks.removeAt(indexOfChunk(chunks, type)); });
}

// The image data replaced by one IDAT holding zlibData.
QByteArray withImageData(const QByteArray& png, const QByteArray& zlibData)
{
    return edited(png, [&](QList<Chunk>& chunks) {
        // Looked up before the removal and still right after it, since no IDAT precedes the first
        // one.
        const qsizetype at = indexOfChunk(chunks, "IDAT");
        chunks.removeIf([](const Chunk& c) { return c.type == "IDAT"; });
        chunks.insert(at, {"IDAT", zlibData});
    });
}

// One zlib stream runs through all IDATs and may break at any byte, so joining their data gives
// back the whole stream.
QByteArray imageDataOf(const QByteArray& png)
{
    QByteArray data;
    for (const Chunk& chunk : chunksOf(png)) {
        if (chunk.type == "IDAT")
            data += chunk.data;
    }
    return data;
}

// The image data split over IDATs of the given sizes (the last takes the rest), with extra
// chunks inserted between them at the given positions.
QByteArray withImageDataSplit(const QByteArray& png, const QList<qsizetype>& sizes,
                              const QList<std::pair<int, Chunk>>& between = {})
{
    const QByteArray data = imageDataOf(png);
    return edited(png, [&](QList<Chunk>& chunks) {
        const qsizetype at = indexOfChunk(chunks, "IDAT");
        chunks.removeIf([](const Chunk& c) { return c.type == "IDAT"; });
        // Sizes {10, 0} give three parts: 10 bytes, none, and the rest. The final part is added in
        // any case, so n sizes make n + 1 IDATs.
        QList<Chunk> parts;
        qsizetype from = 0;
        for (const qsizetype size : sizes) {
            parts.append({"IDAT", data.mid(from, size)});
            from += size;
        }
        parts.append({"IDAT", data.mid(from)});
        // The positions count in the list of IDATs alone and are expected in ascending order.
        // Going from the last to the first keeps the earlier ones valid: {20} with a tEXt at 1
        // becomes IDAT, tEXt, IDAT.
        for (qsizetype i = between.size() - 1; i >= 0; --i)
            parts.insert(between[i].first, between[i].second);
        // Inserting at one fixed index pushes earlier insertions back, so walking backwards leaves
        // the parts in order.
        for (qsizetype i = parts.size() - 1; i >= 0; --i)
            chunks.insert(at, parts[i]);
    });
}

// A final deflate block with fixed Huffman codes: one literal 0, then copies references of
// 258 bytes at distance 1, so 1 + 258 x copies zero bytes from 13 bits per reference.
QByteArray zeroRunBlock(qint64 copies)
{
    QByteArray out;
    // 13 bits per reference, and 8 bytes to spare for the 18 bits of header, literal and end code
    // and for rounding.
    out.reserve(qsizetype(copies * 13 / 8 + 8));
    quint64 buffer = 0;
    int count = 0;
    // Fewer than 8 bits are waiting between calls and at most 13 are added, so the buffer has
    // ample room. Bits of the argument above length must be 0, as they would run into the next
    // value.
    const auto put = [&](quint32 bits, int length) { // least significant bit first
        buffer |= quint64(bits) << count;
        count += length;
        while (count >= 8) {
            out.append(char(buffer & 0xff));
            buffer >>= 8;
            count -= 8;
        }
    };
    // put sends the lowest bit first, so the code is mirrored beforehand: 0xc5 (11000101) becomes
    // 0xa3 (10100011).
    const auto huffman = [](quint32 code, int length) { // Huffman codes go most significant bit first
        quint32 reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        return reversed;
    };
    put(1, 1); // last block
    put(1, 2); // fixed Huffman codes
    // The fixed codes for literals 0 to 143 start at 0x30. This byte gives the first reference a
    // zero to copy, whatever data came before the block.
    put(huffman(0x30, 8), 8); // literal 0
    // The fixed codes for symbols 280 to 287 start at 0xc0, so 285 is 0xc5. It stands for length
    // 258 with no extra bits.
    const quint32 length258 = huffman(0xc5, 8); // length code 285
    for (qint64 i = 0; i < copies; ++i)
        put(length258, 8 + 5); // followed by distance code 0: distance 1
    // The end symbol 256 has the fixed code of seven zero bits.
    put(0, 7); // end of block
    // Fills up the last byte, which put would otherwise keep back.
    if (count > 0)
        put(0, 8 - count);
    return out;
}

// A sound zlib stream that holds raw and then 1 + 258 x copies zeros of excess.
QByteArray zlibWithExcessZeros(const QByteArray& raw, qint64 copies)
{
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    // The extra 16 bytes leave room for the empty block that a sync flush adds to the data.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(raw.size())) + 16), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // A sync flush ends on a byte boundary without marking a last block, so the zero block can
    // simply be appended. Finishing the stream here would close it and write a checksum over raw
    // alone.
    deflate(&stream, Z_SYNC_FLUSH);
    // total_out has to be read before deflateEnd releases the stream.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    out += zeroRunBlock(copies);
    const quint64 zeros = 1 + 258 * quint64(copies);
    // Adler-32 starts with a low half of 1. Zero bytes leave that half at 1 and each adds 1 to the
    // high half, modulo 65521, so the checksum follows from the count: 259 zeros give 259 << 16 |
    // 1 = 0x01030001.
    const uLong zerosAdler = uLong((zeros % 65521) << 16 | 1);
    const uLong rawAdler = adler32(1, reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
    // The checksum over both parts is combined from their separate ones and the length of the
    // second, which spares running through gigabytes of zeros.
    appendUInt32(out, quint32(adler32_combine(rawAdler, zerosAdler, z_off_t(zeros))));
    return out;
}

// A memory stream that counts the bytes read from it.
class CountingStream final : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;

    // Bytes read again after a seek count again, which is how a second pass over the file shows
    // up. A negative result adds nothing.
    std::int64_t read(void* buffer, std::int64_t count) override
    {
        const std::int64_t got = TMemoryStream::read(buffer, count);
        bytesRead += std::max<qint64>(got, 0);
        return got;
    }

    qint64 bytesRead = 0;
};

// Goes the way a user's file does, through the stream loader. An exception from a refused file is
// passed on to the calling test.
QImage loaded(const QByteArray& png)
{
    TMemoryStream stream(bytesOf(png));
    TPNGObject object;
    object.loadFromStream(stream);
    return object.image();
}

// Qt's own PNG reader, the independent decoder.
QImage decodedByQt(const QByteArray& png)
{
    // The common format makes the pixels comparable. If Qt can't read the file the result is a
    // null image, so check for that before comparing.
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

// The first difference between two images, or nothing. Fully transparent pixels agree whatever
// their colour: no drawing shows it, and decoders differ in what they keep there.
QString describe(const QImage& a, const QImage& b)
{
    // Sizes come first because the loops below use the bounds of a for both images.
    if (a.size() != b.size())
        return QString("size %1x%2 against %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // 00ff0000 and 00000000 count as equal, while 00ff0000 and 01ff0000 differ.
            const bool bothLeftOut = qAlpha(a.pixel(x, y)) == 0 && qAlpha(b.pixel(x, y)) == 0;
            if (a.pixel(x, y) != b.pixel(x, y) && !bothLeftOut)
                return QString("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QChar('0'))
                    .arg(b.pixel(x, y), 8, 16, QChar('0'));
        }
    }
    return QString();
}

const char* colorTypeName(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        return "grey";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "grey+alpha";
    case PNG_COLOR_TYPE_RGB:
        return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return "RGBA";
    default:
        return "palette";
    }
}

// A small palette image of three entries over 6 x 2 pixels: entries 0, 1, 2, 0, 1, 2 per row.
Fixture threeEntryPalette(std::vector<png_byte> alpha)
{
    // Six columns are two rounds of three entries, so both rows start at entry 0. Two bits could
    // address four entries; index 3 stays unused. An alpha list shorter than three leaves the
    // remaining entries opaque, and an empty one means no tRNS chunk.
    Fixture f;
    f.width = 6;
    f.height = 2;
    f.colorType = PNG_COLOR_TYPE_PALETTE;
    f.bitDepth = 2;
    f.palette = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}};
    f.paletteAlpha = std::move(alpha);
    for (int i = 0; i < f.width * f.height; ++i)
        f.samples.push_back(quint16(i % 3));
    return f;
}


} // namespace

// Lets the enumeration travel through a data column and QFETCH. It has to stand outside the
// unnamed namespace and before the first such use.
Q_DECLARE_METATYPE(Transparency)

class TestPng : public QObject {
    Q_OBJECT

private slots:
    // Each row is a sound 8 x 6 file with one thing changed, the class name expected from it and
    // the full message.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("failureClass");
        QTest::addColumn<QString>("message");

        const Fixture rgbFixture = noiseFixture(PNG_COLOR_TYPE_RGB, 8, 8, 6);
        const QByteArray rgb = encode(rgbFixture);
        const QByteArray rgba = encode(noiseFixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, 8, 6));
        const QByteArray grey = encode(noiseFixture(PNG_COLOR_TYPE_GRAY, 8, 8, 6));
        Fixture paletteFixture = noiseFixture(PNG_COLOR_TYPE_PALETTE, 2, 8, 6);
        // Random indices might miss entry 3, and the row that cuts the palette to three entries
        // needs a pixel that uses it.
        paletteFixture.samples[0] = 3; // the last of its four entries is in use
        const QByteArray palette = encode(paletteFixture);
        const auto row = [](const char* name, const QByteArray& file, const char* failureClass,
                            const QString& message) {
            QTest::newRow(name) << file << QByteArray(failureClass) << message;
        };

        row("zero-length file", QByteArray(), "EPNGInvalidFileHeader", InvalidHeaderText);
        row("signature's last byte changed", QByteArray(rgb).replace(7, 1, "\x0b"), "EPNGInvalidFileHeader",
            InvalidHeaderText);
        // The search finds the chunk's type, so the cut leaves those 4 bytes and 6 bytes of the
        // data.
        row("file cut inside the image data", rgb.left(rgb.indexOf("IDAT") + 10), "EPNGUnexpectedEnd",
            UnexpectedEndText);
        // IEND has no data and takes 12 bytes, so what remains ends cleanly after a whole chunk.
        row("IEND missing", rgb.left(rgb.size() - 12), "EPNGUnexpectedEnd", UnexpectedEndText);
        row("tEXt before IHDR", withChunkBefore(rgb, "IHDR", {"tEXt", "Title\0x"}), "EPNGIHDRNotFirst",
            IhdrNotFirstText);
        QByteArray badCrc = rgb;
        const qsizetype idat = rgb.indexOf("IDAT");
        // From the type at idat: 4 bytes of type, then the data with its length read from the 4
        // bytes before, then the CRC, whose last byte is at + 3. It is changed in the finished
        // file because edited would compute a correct CRC again.
        badCrc[idat + 4 + qsizetype(readUInt32(rgb, idat - 4)) + 3] ^= 0x01;
        row("IDAT's CRC changed", badCrc, "EPNGInvalidCRC", CrcText);
        // A capital first letter marks a chunk as critical, so a reader that doesn't know it may
        // not skip it.
        row("unknown critical chunk AbCd", withChunkBefore(rgb, "IDAT", {"AbCd", "x"}), "EPNGUnknownCriticalChunk",
            UnknownCriticalText);
        // By its small first letter this chunk could be skipped, but a type may hold letters only,
        // and the reader is expected to refuse it like an unknown critical one.
        row("chunk type with a digit", withChunkBefore(rgb, "IDAT", {"ab1d", "x"}), "EPNGUnknownCriticalChunk",
            UnknownCriticalText);

        row("IHDR of 12 bytes", edited(rgb, [](QList<Chunk>& c) { c[0].data.chop(1); }), "EPNGInvalidIHDR",
            IhdrText);
        // One more than the largest size allowed, 65535.
        row("width 65536", withHeaderUInt32(rgb, 0, 65536), "EPNGSizeExceeds", SizeText);
        row("height 70000", withHeaderUInt32(rgb, 4, 70000), "EPNGSizeExceeds", SizeText);
        row("width 0", withHeaderUInt32(rgb, 0, 0), "EPNGInvalidIHDR", IhdrText);
        // RGB allows 8 and 16 bits. Depth 4 is valid for grey and palette images, so it is the
        // combination that is wrong.
        row("RGB at 4 bits", withHeaderByte(rgb, 8, 4), "EPNGInvalidIHDR", IhdrText);
        row("colour type 1", withHeaderByte(rgb, 9, 1), "EPNGInvalidIHDR", IhdrText);
        row("compression method 1", withHeaderByte(rgb, 10, 1), "EPNGUnknownCompression", CompressionText);
        row("filter method 1", withHeaderByte(rgb, 11, 1), "EPNGInvalidIHDR", IhdrText);
        row("interlace method 2", withHeaderByte(rgb, 12, 2), "EPNGUnknownInterlace", InterlaceText);
        row("second IHDR", withChunkBefore(rgb, "IDAT", chunksOf(rgb)[0]), "EPNGInvalidIHDR", IhdrText);
        // Both sides are within the size limit, so the size check lets them pass. The
        // 4,294,836,225 pixels must then be refused for their memory, with a class that doesn't
        // belong to the PNG errors.
        row("65535 x 65535 pixels, beyond the memory bound",
            withHeaderUInt32(withHeaderUInt32(rgb, 0, 65535), 4, 65535), "EOutOfResources",
            QString::fromUtf8("Systemressourcen erschöpft."));

        row("tEXt between two IDATs", withImageDataSplit(rgb, {20}, {{1, {"tEXt", "a\0b"}}}),
            "EPNGMissingMultipleIDAT", MissingPartsText);
        row("no IDAT before IEND", withoutChunk(rgb, "IDAT"), "EPNGNoImageData", NoDataText);

        // The four entries take 12 bytes; 7 is not a multiple of 3.
        row("PLTE of 7 bytes", edited(palette, [](QList<Chunk>& c) { c[indexOfChunk(c, "PLTE")].data.chop(5); }),
            "EPNGInvalidPalette", PaletteText);
        row("PLTE empty", edited(palette, [](QList<Chunk>& c) { c[indexOfChunk(c, "PLTE")].data.clear(); }),
            "EPNGInvalidPalette", PaletteText);
        // Twelve bytes and three more make five whole entries, but 2 bits can address four.
        row("5 PLTE entries at 2 bits",
            edited(palette, [](QList<Chunk>& c) { c[indexOfChunk(c, "PLTE")].data.append("abc"); }),
            "EPNGInvalidPalette", PaletteText);
        // 771 bytes are 257 entries. An RGB image may carry a palette as a suggestion, yet the
        // limit of 256 holds there too.
        row("257 PLTE entries in an RGB image", withChunkBefore(rgb, "IDAT", {"PLTE", QByteArray(771, 'p')}),
            "EPNGInvalidPalette", PaletteText);
        row("PLTE in a grey image", withChunkBefore(grey, "IDAT", {"PLTE", "abc"}), "EPNGInvalidPalette",
            PaletteText);
        row("PLTE missing", withoutChunk(palette, "PLTE"), "EPNGInvalidPalette", PaletteText);
        // Three whole entries remain, so the chunk itself is valid and the fault shows only in the
        // pixel with index 3.
        row("pixel beyond the palette",
            edited(palette, [](QList<Chunk>& c) { c[indexOfChunk(c, "PLTE")].data.chop(3); }),
            "EPNGInvalidPalette", PaletteText);
        row("tRNS longer than PLTE", withChunkBefore(palette, "IDAT", {"tRNS", "12345"}), "EPNGInvalidPalette",
            PaletteText);
        row("tRNS before PLTE", withChunkBefore(palette, "PLTE", {"tRNS", "1"}), "EPNGInvalidPalette",
            PaletteText);
        row("tRNS after the image data", withChunkAfterImageData(palette, {"tRNS", "1"}), "EPNGInvalidPalette",
            PaletteText);
        // A grey image has a key of one 16-bit value, so its tRNS must be 2 bytes long.
        row("tRNS of 4 bytes in a grey image", withChunkBefore(grey, "IDAT", {"tRNS", QByteArray(4, '\0')}),
            "EPNGInvalidPalette", PaletteText);
        // Six bytes would be the right length for an RGB key, but an image with an alpha channel
        // may not have a tRNS at all.
        row("tRNS in an RGBA image", withChunkBefore(rgba, "IDAT", {"tRNS", QByteArray(6, '\0')}),
            "EPNGInvalidPalette", PaletteText);

        const QByteArray raw = unfilteredImageData(rgbFixture);
        const QByteArray zlib = zlibCompress(raw);
        // Byte 2 is the first after the zlib header. In 0x07 the lowest bit marks the last block
        // and the next two give type 3, which deflate reserves.
        row("deflate block of type 3", withImageData(rgb, QByteArray(zlib).replace(2, 1, "\x07")), "EPNGZLIBError",
            ZlibText + "data error (-3)");
        // Bit 0x20 of the second header byte asks for a dictionary. The header check still passes,
        // as 0x7820 = 30752 = 31 x 992, so the request itself is what gets refused, and it is
        // reported as a data error.
        row("zlib header asks for a preset dictionary", withImageData(rgb, QByteArray(zlib).replace(1, 1, "\x20")),
            "EPNGZLIBError", ZlibText + "data error (-3)");
        row("image data cut in half, then IEND", withImageData(rgb, zlib.left(zlib.size() / 2)),
            "EPNGMissingMultipleIDAT", MissingPartsText);
        row("image data cut in half, then tEXt",
            withChunkAfterImageData(withImageData(rgb, zlib.left(zlib.size() / 2)), {"tEXt", "a\0b"}),
            "EPNGMissingMultipleIDAT", MissingPartsText);
        // Two bytes of zlib header and one of deflate data, not enough for a single row.
        row("image data of 3 bytes for 6 rows", withImageData(rgb, zlib.left(3)), "EPNGMissingMultipleIDAT",
            MissingPartsText);
        // The last 4 bytes are the checksum. The pixels are complete without it, and the file is
        // refused all the same.
        row("zlib checksum missing", withImageData(rgb, zlib.left(zlib.size() - 4)), "EPNGZLIBError",
            ZlibText + "buffer error (-5)");
        // 150 x 4 / 6 = 100 bytes, exactly four rows of 25. The stream ends properly with its own
        // checksum, so zlib has no complaint and the rows have to be counted.
        row("zlib stream ends after 4 of 6 rows", withImageData(rgb, zlibCompress(raw.left(raw.size() * 4 / 6))),
            "EPNGMissingMultipleIDAT", MissingPartsText);
        QByteArray badFilter = raw;
        // A row takes 150 / 6 = 25 bytes, so offset 50 is the filter byte of the third row. PNG
        // defines types 0 to 4.
        badFilter[(raw.size() / 6) * 2] = 5;
        row("row filter type 5", withImageData(rgb, zlibCompress(badFilter)), "EPNGZLIBError",
            ZlibText + "data error (-3)");
    }

    // Each cause ends in its own class and message, and the object keeps the image it had.
    void failures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, failureClass);
        QFETCH(QString, message);

        // Loading a good 3 x 2 image first gives the failed load something to destroy, which the
        // comparison with before would show.
        TPNGObject object;
        TMemoryStream good(bytesOf(encode(noiseFixture(PNG_COLOR_TYPE_RGB, 8, 3, 2))));
        object.loadFromStream(good);
        const QImage before = object.image();

        TMemoryStream stream(bytesOf(file));
        expectFailure([&] { object.loadFromStream(stream); }, QString::fromLatin1(failureClass), message);
        QCOMPARE(object.image(), before);
        // A second load from a fresh stream checks that the class derives from EPNGError, so one
        // handler catches it. The out-of-resources case is exempt.
        if (failureClass != "EOutOfResources") {
            TMemoryStream again(bytesOf(file));
            QVERIFY_THROWS_EXCEPTION(EPNGError, object.loadFromStream(again));
        }
    }

    // zlib's own words for the codes no file can provoke (memory, version, stream state).
    void zlibDescriptionsAreZlibsWords()
    {
        // Runs from -1 down to -6. The table is indexed by the negated code, so entry 3 must read
        // "data error (-3)".
        for (int code = Z_ERRNO; code >= Z_VERSION_ERROR; --code)
            QCOMPARE(QString(PngZlibDescriptions[-code]), QString("%1 (%2)").arg(zError(code)).arg(code));
    }

    void agreesWithQt_data()
    {
        QTest::addColumn<QByteArray>("file");

        struct Kind {
            int colorType;
            QList<int> depths;
        };
        // The 15 combinations of colour type and depth that PNG allows, which with and without
        // interlacing make 30 rows. A width of 29 leaves the last byte of a row partly filled at
        // the depths below 8.
        const QList<Kind> kinds{{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                                {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                                {PNG_COLOR_TYPE_RGB, {8, 16}},
                                {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
                                {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
        for (const bool interlaced : {false, true}) {
            for (const Kind& kind : kinds) {
                for (const int depth : kind.depths) {
                    const QString name = QString("%1 %2-bit%3")
                                             .arg(colorTypeName(kind.colorType))
                                             .arg(depth)
                                             .arg(interlaced ? " interlaced" : "");
                    QTest::newRow(qPrintable(name))
                        << encode(noiseFixture(kind.colorType, depth, 29, 19, interlaced));
                }
            }
        }
        // Images this small leave some of the seven Adam7 passes without pixels; 1 x 1 has one in
        // the first pass alone. Empty passes have no rows in the file, not even filter bytes.
        for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(5, 1), QSize(1, 9)}) {
            const QString name = QString("RGBA interlaced %1 x %2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name))
                << encode(noiseFixture(PNG_COLOR_TYPE_RGB_ALPHA, 8, size.width(), size.height(), true));
        }

        Fixture palette = noiseFixture(PNG_COLOR_TYPE_PALETTE, 8);
        // Six alphas for 256 entries: the other 250 stay opaque.
        palette.paletteAlpha = {0, 64, 128, 192, 255, 7};
        QTest::newRow("palette 8-bit with tRNS alpha") << encode(palette);
        Fixture greyKey = noiseFixture(PNG_COLOR_TYPE_GRAY, 4, 29, 19, true);
        // The members are index, red, green, blue, gray, so 9 is the grey level, within the 0 to
        // 15 of 4 bits.
        greyKey.key = png_color_16{0, 0, 0, 0, 9};
        QTest::newRow("grey 4-bit interlaced with tRNS colour") << encode(greyKey);
        Fixture rgbKey = noiseFixture(PNG_COLOR_TYPE_RGB, 8);
        // A random 24-bit colour would hardly turn up among 551 pixels, so the first pixel is set
        // to the key.
        rgbKey.samples[0] = 17;
        rgbKey.samples[1] = 18;
        rgbKey.samples[2] = 19;
        rgbKey.key = png_color_16{0, 17, 18, 19, 0};
        QTest::newRow("RGB 8-bit with tRNS colour") << encode(rgbKey);
    }

    // Every bit depth, colour type and interlacing decodes to the pixels Qt's reader finds.
    void agreesWithQt()
    {
        QFETCH(QByteArray, file);
        const QImage ours = loaded(file).convertToFormat(QImage::Format_ARGB32);
        const QImage qt = decodedByQt(file);
        // Checked first, so that a file Qt can't read is not reported as a difference in our
        // pixels.
        QVERIFY(!qt.isNull());
        const QString difference = describe(ours, qt);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // For palettes the rows fix this rule: a single entry below 255 is left out entirely, two or
    // more blend with their own alphas, and a tRNS of nothing but 255 still counts as alpha.
    void transparency_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Transparency>("transparency");
        QTest::addColumn<QImage::Format>("format");
        // Alpha of each pixel, row by row.
        QTest::addColumn<QList<int>>("alpha");

        const QList<int> opaque(12, 255);
        QTest::newRow("palette without tRNS")
            << encode(threeEntryPalette({})) << Transparency::None << QImage::Format_RGB32 << opaque;
        // The entry's alpha of 128 becomes 0, so columns 1 and 4 of both rows vanish instead of
        // blending.
        QTest::newRow("palette, entry 1 at 128 alone is left out")
            << encode(threeEntryPalette({255, 128})) << Transparency::PaletteEntry << QImage::Format_ARGB32
            << QList<int>{255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0, 255};
        QTest::newRow("palette, entry 2 at 0 alone is left out")
            << encode(threeEntryPalette({255, 255, 0})) << Transparency::PaletteEntry << QImage::Format_ARGB32
            << QList<int>{255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0};
        QTest::newRow("palette, two entries below 255 blend")
            << encode(threeEntryPalette({0, 128})) << Transparency::Alpha << QImage::Format_ARGB32
            << QList<int>{0, 128, 255, 0, 128, 255, 0, 128, 255, 0, 128, 255};
        QTest::newRow("palette, tRNS all 255")
            << encode(threeEntryPalette({255, 255})) << Transparency::Alpha << QImage::Format_ARGB32 << opaque;

        Fixture grey16;
        grey16.width = 4;
        grey16.height = 1;
        grey16.colorType = PNG_COLOR_TYPE_GRAY;
        grey16.bitDepth = 16;
        // The first three share the high byte 0x12. Compared after a reduction to 8 bits, all four
        // pixels would match the key; at 16 bits it is the first and the last.
        grey16.samples = {0x1234, 0x1235, 0x1200, 0x1234};
        grey16.key = png_color_16{0, 0, 0, 0, 0x1234};
        QTest::newRow("grey 16-bit, the key compared at 16 bits")
            << encode(grey16) << Transparency::ColorKey << QImage::Format_ARGB32 << QList<int>{0, 255, 255, 0};

        Fixture rgb;
        rgb.width = 3;
        rgb.height = 1;
        rgb.samples = {1, 2, 3, 1, 2, 4, 1, 2, 3};
        QTest::newRow("RGB without tRNS") << encode(rgb) << Transparency::None << QImage::Format_RGB32
                                          << QList<int>{255, 255, 255};
        // The row above already holds its encoded bytes, so the fixture can be reused with a key.
        rgb.key = png_color_16{0, 1, 2, 3, 0};
        QTest::newRow("RGB, the tRNS colour is left out")
            << encode(rgb) << Transparency::ColorKey << QImage::Format_ARGB32 << QList<int>{0, 255, 0};

        Fixture greyAlpha;
        greyAlpha.width = 2;
        greyAlpha.height = 1;
        greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        // Two pixels as grey and alpha pairs: 50 at 0 and 50 at 77.
        greyAlpha.samples = {50, 0, 50, 77};
        QTest::newRow("grey+alpha") << encode(greyAlpha) << Transparency::Alpha << QImage::Format_ARGB32
                                    << QList<int>{0, 77};
        Fixture rgba;
        rgba.width = 2;
        rgba.height = 1;
        rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        rgba.samples = {1, 2, 3, 255, 1, 2, 3, 9};
        QTest::newRow("RGBA") << encode(rgba) << Transparency::Alpha << QImage::Format_ARGB32
                              << QList<int>{255, 9};
    }

    // Transparency comes from the file alone; colours are untouched by it.
    void transparency()
    {
        QFETCH(QByteArray, file);
        QFETCH(Transparency, transparency);
        QFETCH(QImage::Format, format);
        QFETCH(QList<int>, alpha);

        TMemoryStream stream(bytesOf(file));
        TPNGObject object;
        object.loadFromStream(stream);
        QCOMPARE(object.transparency(), transparency);
        QCOMPARE(object.transparent(), transparency != Transparency::None);
        QCOMPARE(object.image().format(), format);
        const QImage byQt = decodedByQt(file);
        QList<int> actual;
        for (int y = 0; y < object.height(); ++y) {
            for (int x = 0; x < object.width(); ++x) {
                actual.append(qAlpha(object.image().pixel(x, y)));
                // Colours are compared here even where alpha is 0, a difference that describe lets
                // pass.
                QCOMPARE(object.image().pixel(x, y) & RGB_MASK, byQt.pixel(x, y) & RGB_MASK);
            }
        }
        QCOMPARE(actual, alpha);
    }

    void acceptedVariations_data()
    {
        QTest::addColumn<QByteArray>("file");

        const QByteArray rgb = encode(noiseFixture(PNG_COLOR_TYPE_RGB, 8, 8, 6));
        // Ten bytes, none, and the rest: an empty IDAT in the middle must not end the image data.
        QTest::newRow("image data over three IDATs, one empty") << withImageDataSplit(rgb, {10, 0});
        QTest::newRow("unknown ancillary chunks") << withChunkAfterImageData(
            withChunkBefore(rgb, "IDAT", {"abCd", QByteArray(100, 'x')}), {"zzZz", ""});
        // gAMA stores the value times 100000, and 0x0000c350 is 50000. The length is given because
        // the data starts with zero bytes.
        QTest::newRow("gAMA of 0.5 changes nothing")
            << withChunkBefore(rgb, "IDAT", {"gAMA", QByteArray("\x00\x00\xc3\x50", 4)});
        // A profile name "p" with its terminator, compression method 0, and then four bytes that
        // are no zlib stream.
        QTest::newRow("iCCP with a broken profile")
            << withChunkBefore(rgb, "IDAT", {"iCCP", QByteArray("p\0\0junk", 7)});
        QTest::newRow("bytes after IEND") << rgb + "trailing";
    }

    // Files that are sound in every part that makes the pixels decode as if the rest were absent.
    void acceptedVariations()
    {
        QFETCH(QByteArray, file);
        // The same arguments as in the data method, hence the same picture without the variation.
        const QImage expected = loaded(encode(noiseFixture(PNG_COLOR_TYPE_RGB, 8, 8, 6)));
        const QString difference = describe(loaded(file), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Compressed data beyond the last row is not inflated: 4 GiB of zeros would take seconds.
    // The file is read once to check it and, to decode it, only up to a little after the last
    // row; inflating the excess would mean reading all of it a second time.
    void excessImageDataIsLeftAlone()
    {
        const Fixture fixture = noiseFixture(PNG_COLOR_TYPE_RGB, 8, 8, 6);
        // 4 GiB / 258 = 16,647,159 references, which at 13 bits each come to about 27 MB of file.
        const qint64 copies = (qint64(4) << 30) / 258;
        const QByteArray file = withImageData(encode(fixture), zlibWithExcessZeros(unfilteredImageData(fixture), copies));
        CountingStream stream(bytesOf(file));
        TPNGObject object;
        object.loadFromStream(stream);
        constexpr qint64 ReadAfterImageBytes = 256 * 1024; // libpng's allowance and the read pieces
        // One full pass plus the allowance. A second full pass would come to about twice the file
        // size, far beyond the 256 KiB.
        QVERIFY2(stream.bytesRead <= file.size() + ReadAfterImageBytes,
                 qPrintable(QString("%1 bytes read of a file of %2").arg(stream.bytesRead).arg(file.size())));
        const QString difference = describe(object.image(), loaded(encode(fixture)));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Scaled by whole pixels, with the left-out entry showing what lies beneath.
    void drawsNearestWithItsTransparency()
    {
        Fixture f = threeEntryPalette({255, 0});
        // Size and samples are replaced together, since the sample count must match the size.
        // Entry 0 is opaque and entry 1 left out.
        f.width = 2;
        f.height = 1;
        f.samples = {0, 1};
        TMemoryStream stream(bytesOf(encode(f)));
        TPNGObject object;
        object.loadFromStream(stream);

        // One column and one row larger than the area drawn, to show that drawing stays inside its
        // rectangle.
        QImage target(5, 3, QImage::Format_RGB32);
        target.fill(Qt::blue);
        {
            // The inner scope ends the painter before the target's pixels are read.
            QPainter painter(&target);
            object.draw(painter, QRect(0, 0, 4, 2));
        }
        const QRgb red = qRgb(200, 10, 10);
        const QRgb blue = qRgb(0, 0, 255);
        // The 2 x 1 image fills 4 x 2 pixels. Entry 0 covers columns 0 and 1 without mixed colours
        // at the edge, and entry 1 lets the blue through.
        const QList<QRgb> expected{red,  red,  blue, blue, blue, //
                                   red,  red,  blue, blue, blue, //
                                   blue, blue, blue, blue, blue};
        QList<QRgb> actual;
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x)
                actual.append(target.pixel(x, y));
        }
        QCOMPARE(actual, expected);
    }

    void savesAFileThatReadsBackTheSamePixels()
    {
        const QByteArray file = encode(noiseFixture(PNG_COLOR_TYPE_PALETTE, 4));
        TMemoryStream in(bytesOf(file));
        TPNGObject object;
        object.loadFromStream(in);
        TMemoryStream out;
        object.saveToStream(out);
        // A new stream over the written bytes starts reading at their beginning.
        TMemoryStream again(out.bytes());
        TPNGObject reread;
        reread.loadFromStream(again);
        // Converted on both sides, so the saved file may store the pixels in another form as long
        // as the colours agree.
        QCOMPARE(reread.image().convertToFormat(QImage::Format_ARGB32),
                 object.image().convertToFormat(QImage::Format_ARGB32));
    }

    // The encoder the converter and the thumbnailer write with: the chunks a picture needs and
    // no others, the smallest bit depth its palette allows, the pixels as they were.
    void encoderWritesWhatThePictureNeeds_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QByteArray>("chunks");   // the chunk types in order, IDAT once
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<QList<QRgb>>("palette"); // as read back, where there is one

        // The pattern uses indices from 0 to modulo - 1. A modulo larger than the table yields
        // indices without a colour, which one row below needs; it must not exceed 256 to fit a
        // byte.
        const auto indexed = [](int width, int height, QList<QRgb> table, int modulo) {
            QImage image(width, height, QImage::Format_Indexed8);
            image.setColorTable(table);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    image.scanLine(y)[x] = uchar((x * 7 + y * 3) % modulo);
            }
            return image;
        };
        QList<QRgb> sixteen;
        // Entry 5 alone is transparent, so tRNS needs to reach no further than that entry.
        for (int i = 0; i < 16; ++i)
            sixteen.append(qRgba(i * 16, 255 - i * 16, i, i == 5 ? 0 : 255));
        QList<QRgb> full;
        for (int i = 0; i < 256; ++i)
            full.append(qRgb(i, i / 2, 255 - i));
        QTest::newRow("two colours: 1 bit") << indexed(33, 5, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, 2)
                                            << QByteArray("IHDR PLTE IDAT IEND") << 3 << 1
                                            << QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        QList<QRgb> sixteenRead = sixteen;
        QTest::newRow("sixteen, one transparent: 4 bits, tRNS to it")
            << indexed(17, 9, sixteen, 16) << QByteArray("IHDR PLTE tRNS IDAT IEND") << 3 << 4 << sixteenRead;
        QTest::newRow("a 256-entry palette: 8 bits") << indexed(40, 30, full, 256)
                                                     << QByteArray("IHDR PLTE IDAT IEND") << 3 << 8 << full;
        // Modulo 6 uses indices up to 5 with three colours in the table, so three black entries
        // are added. Six entries don't fit 2 bits, and the next depth PNG has is 4.
        QTest::newRow("indices beyond a short table: black entries up to them")
            << indexed(10, 3, {qRgb(9, 9, 9), qRgb(200, 0, 0), qRgb(0, 200, 0)}, 6) << QByteArray("IHDR PLTE IDAT IEND")
            << 3 << 4
            << QList<QRgb>{qRgb(9, 9, 9), qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)};
        QImage opaque(20, 10, QImage::Format_RGB32);
        QImage translucent(20, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                opaque.setPixel(x, y, qRgb(x * 12, y * 25, 7));
                // The alpha runs from 0 to 19 x 13 = 247, so no pixel is fully opaque and the
                // channel can't be dropped.
                translucent.setPixel(x, y, qRgba(x * 12, y * 25, 7, x * 13));
            }
        }
        QTest::newRow("opaque colours: RGB") << opaque << QByteArray("IHDR IDAT IEND") << 2 << 8 << QList<QRgb>{};
        QTest::newRow("alpha: RGBA") << translucent << QByteArray("IHDR IDAT IEND") << 6 << 8 << QList<QRgb>{};
    }

    void encoderWritesWhatThePictureNeeds()
    {
        QFETCH(QImage, image);
        QFETCH(QByteArray, chunks);
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QFETCH(QList<QRgb>, palette);
        const std::optional<std::vector<unsigned char>> encoded = PngWriter::encode(QtRaster::fromQImage(image));
        QVERIFY(encoded);
        const std::optional<QByteArray> file = qbytes(*encoded);
        QByteArray types;
        // Walks the file itself rather than using chunksOf: length at at, type 4 bytes later, 12
        // bytes besides the data. A second IDAT would show up in the list and fail the comparison.
        for (qsizetype at = 8; at + 8 <= file->size();) {
            const quint32 length = qFromBigEndian<quint32>(file->constData() + at);
            types += (types.isEmpty() ? "" : " ") + file->mid(at + 4, 4);
            at += 12 + qsizetype(length);
        }
        QCOMPARE(types, chunks);
        // The IHDR data starts after 8 bytes of signature and 8 of length and type. Colour type is
        // its byte 9 and bit depth its byte 8.
        QCOMPARE(int(uchar(file->at(8 + 8 + 9))), colourType);
        QCOMPARE(int(uchar(file->at(8 + 8 + 8))), bitDepth);

        TMemoryStream in(bytesOf(*file));
        RasterImage read = PngFormat::read(in, CodecForm::Stored);
        // Copied before read is moved into toQImage on the next line.
        const QList<QRgb> readPalette(read.palette.begin(), read.palette.end());
        const QImage pixels = QtRaster::toQImage(std::move(read));
        // True colour rows have no palette to compare, so their pixels are checked in a common
        // format, including the colours under alpha 0.
        if (palette.isEmpty()) {
            QCOMPARE(pixels.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
            return;
        }
        QCOMPARE(readPalette, palette);
        QCOMPARE(pixels.format(), QImage::Format_Indexed8);
        // Compares the indices themselves, since equal colours could hide a renumbered palette. It
        // stops at the width because QImage pads its lines to 4 bytes: 33 pixels take 36.
        for (int y = 0; y < image.height(); ++y)
            QVERIFY(std::equal(image.constScanLine(y), image.constScanLine(y) + image.width(), pixels.constScanLine(y)));
    }
};

// Runs without a GUI application, since images are painted in memory only. The moc output is
// included below because TestPng is declared in a source file.
QTEST_GUILESS_MAIN(TestPng)
#include "test_png.moc"
