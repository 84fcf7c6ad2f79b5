#pragma once

#include "formats/xyz/xyzbody.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

class TStream;

// The reader of XYZ files, a 256-colour format. All offsets from the file's first byte:
//
//   0  4  magic "XYZ1" (58 59 5A 31), compared byte for byte
//   4  2  width, unsigned little-endian, 0 to 65,535
//   6  2  height, likewise
//   8  .. one zlib stream (RFC 1950) holding the body:
//           768 bytes  the palette, 256 entries of red, green, blue
//           w x h      one palette index per pixel, rows top to bottom, each left to right
//
// A width or height of 0 is valid: the body holds the palette alone. Nothing is meant to follow
// the zlib stream; the trailing check enforces that as far as the source has been fetched.
namespace XYZReader {

using XYZBody::Magic;

// What the pixels become: their colours through the palette (for drawing), or the palette
// indices as read, in a Format_Indexed8 image whose colour table is the palette (for keeping
// the file's palette order and duplicate entries).
enum class Pixels { Colours, Indices };

struct Decoded {
    QImage image;          // Format_RGB32 or Format_Indexed8 (see Pixels), null when a side is 0
    QList<QRgb> palette;   // 256 entries, opaque
    int width = 0;
    int height = 0;
};

// The width and height an XYZ file states, read from the source's position (8 bytes, nothing
// inflated). Raises EXYZHeaderError when the source ends within 8 bytes or the magic differs.
QSize readHeader(TStream& source);

// Reads an XYZ file from the source's position. Failures, in the order they are checked:
//  - the source ends within 8 bytes or the magic differs: EXYZHeaderError;
//  - width x height beyond ImageLimits, or not to be had: EOutOfResources (before any
//    decompression);
//  - the inflater refuses the body (header, deflate data, Adler-32): ECompressionError "Fehler";
//  - the body ends before the palette: EXYZPaletteError; before the last pixel: EXYZFileSizeError;
//  - after the last pixel the source's position is before its end: EXYZFileSizeError. The source
//    is fetched in chunks of 65,536 bytes from offset 8, only when the inflater has used up its
//    input, so surplus bytes within the last chunk fetched go unnoticed. When the last chunk
//    fetched ends inside the Adler-32, one more chunk is fetched and the check verified;
//  - a zlib stream whose data goes on after the last pixel: the rest that the file holds is
//    inflated and thrown away, and a rejected rest or a wrong Adler-32 raises ECompressionError
//    "Fehler"; a rest larger than the palette and the pixels together, or one cut off by the end
//    of the file, raises EXYZFileSizeError. A stream whose data ends with the last pixel and
//    whose end or check is cut off by the end of the file loads.
// On return, and on every failure after the header, the source stands just after the compressed
// bytes the inflater consumed. A complete file whose zlib stream ends with its last byte is
// inflated whole at once (xyzwholebody.h), with the same result but for the one difference that
// xyzwholebody.h names; anything else goes the chunked way described here.
Decoded read(TStream& source, Pixels pixels = Pixels::Colours);

// read() always the chunked way, for comparing the two ways (fuzz_xyz_whole_chunked).
Decoded readChunked(TStream& source, Pixels pixels = Pixels::Colours);

} // namespace XYZReader
