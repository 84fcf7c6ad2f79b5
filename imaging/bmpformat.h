#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

class QIODevice;

// The BMP file format and the device-independent bitmap (DIB) inside BMP and ICO files:
// header parsing with bounds checks, reading through Qt's decoders after those checks, and
// writing. All sizes are computed in 64-bit arithmetic; nothing is allocated before
// ImageLimits::checkPixels has accepted the size.
namespace BmpFormat {

inline constexpr qint64 FileHeaderBytes = 14;

// biCompression values this reader accepts.
enum Compression : quint32 { CompressionRgb = 0, CompressionRle8 = 1, CompressionRle4 = 2, CompressionBitfields = 3 };

// The parsed info header of a DIB (core 12, info 40, v2 52, v3 56, v4 108 or v5 124 bytes).
struct DibHeader {
    qint64 headerBytes = 0;
    qint64 width = 0;
    qint64 height = 0; // number of rows, always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = CompressionRgb;
    // Red, green and blue masks of a BI_BITFIELDS bitmap, and how many bytes they take after
    // the header (12 after a 40-byte header, 0 when the header holds them).
    quint32 masks[3] = {};
    qint64 maskBytes = 0;
    // Colour table of a bitmap of 8 bits per pixel or fewer: entries and bytes per entry
    // (3 after a core header, 4 otherwise).
    qint64 paletteEntries = 0;
    qint64 paletteEntryBytes = 4;

    // Bytes from the start of the header to the end of the masks and the colour table.
    qint64 tablesBytes() const { return headerBytes + maskBytes + paletteEntries * paletteEntryBytes; }
    // Bytes of one uncompressed row, padded to 32 bits.
    qint64 stride() const { return (width * bitCount + 31) / 32 * 4; }
};

enum class ParseResult { Ok, Truncated, Invalid };

// Parses the info header at dib, of which available bytes exist. Truncated: the header or its
// masks run past available. Invalid: a size, bit count, compression, plane count, mask or
// dimension that no reader accepts (including top-down RLE and more than 256 palette entries).
ParseResult parseDibHeader(const uchar* dib, qint64 available, DibHeader& header);

// The colour table of a parsed header as RGB values (alpha 0xFF); the caller has checked that
// tablesBytes() lie within the data.
QList<QRgb> readPalette(const uchar* dib, const DibHeader& header);

struct Bitmap {
    QImage image; // Format_RGB32, null for an empty file
    QList<QRgb> palette;
    bool monochrome = false;
};

// Reads a whole BMP file. 0 bytes give an empty bitmap; 1 to 13 bytes, a header or colour
// table cut short, pixel data shorter than the header promises and RLE data that ends early
// raise EReadError "Stream-Lesefehler"; no "BM" or a header that is refused raise
// EInvalidGraphic "Bitmap ist ungültig"; a size beyond ImageLimits raises EOutOfResources.
Bitmap read(const QByteArray& file);

// A BMP file of the image: 1 bit per pixel for a monochrome image of at most two palette
// colours, 8 bits with the palette when every pixel is a palette colour, else 24 bits.
// Empty for a null image.
QByteArray write(const QImage& image, const QList<QRgb>& palette, bool monochrome);

// Reads one image from device with Qt's reader for format, after the caller has checked
// width x height with ImageLimits; Qt's own allocation limit is widened for this read so
// that it refuses nothing ImageLimits accepts. A null image when Qt refuses the data.
QImage readWithQt(QIODevice& device, const char* format, qint64 width, qint64 height);

} // namespace BmpFormat
