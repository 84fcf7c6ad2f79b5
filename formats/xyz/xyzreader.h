#pragma once

#include "formats/xyz/xyzformat.h"
#include "raster/rasterimage.h"

#include <cstddef>

class TStream;

// The reader of XYZ files (layout in xyzformat.h): the one rule by which every program reads
// them, into the indices as stored.
namespace XYZReader {

// The width and height an XYZ file states, read from the source's position (8 bytes, nothing
// inflated). Raises EXYZHeaderError when the source ends within 8 bytes or the magic differs.
ImageSides readHeader(TStream& source);

// Where the indices go: height rows of width bytes, the first at first, each stride bytes after
// the one before. leadingRoom: bytes before first that the reader may use as well (a complete
// body is inflated in one piece with its palette when there is room for the palette there).
struct Rows {
    unsigned char* first = nullptr;
    std::ptrdiff_t stride = 0;
    std::size_t leadingRoom = 0;
};

// Reads the body of a file of these sides from the source's position (just after the header)
// into rows and answers its palette. Failures, in the order they are checked:
//  - the inflater refuses the body (header, deflate data, Adler-32): ECompressionError "Fehler";
//  - the body ends before the palette: EXYZPaletteError; before the last pixel: EXYZFileSizeError;
//  - after the last pixel the source's position is before its end: EXYZFileSizeError. The source
//    is fetched in chunks of XYZFormat::ChunkBytes from offset 8, only when the inflater has used
//    up its input, so surplus bytes within the last chunk fetched go unnoticed. When the last
//    chunk fetched ends inside the Adler-32, one more chunk is fetched and the check verified;
//  - a zlib stream whose data goes on after the last pixel: the rest that the file holds is
//    inflated and thrown away, and a rejected rest or a wrong Adler-32 raises ECompressionError
//    "Fehler"; a rest larger than the palette and the pixels together, or one cut off by the end
//    of the file, raises EXYZFileSizeError. A stream whose data ends with the last pixel and
//    whose end or check is cut off by the end of the file loads.
// On return, and on every failure, the source stands just after the compressed bytes the
// inflater consumed. A complete file whose zlib stream ends with its last byte, no longer than
// XYZFormat::wholeBound, is inflated whole at once with libdeflate, with the same result (the
// rows written, the palette, the source at its end) but for one difference: libdeflate takes a
// dynamic block that declares more length or distance codes than deflate defines (287 or 288,
// 31 or 32), which zlib refuses; such a body, its data and Adler-32 intact, is read whole where
// the chunked reader would raise ECompressionError. Everything else goes the chunked way.
XYZFormat::Palette readBody(TStream& source, ImageSides sides, const Rows& rows);

// Reads an XYZ file from the source's position: the header (readHeader), then, before anything
// is inflated, width x height checked against ImageLimits (EOutOfResources), then the body
// (readBody). The picture: Indexed8 pixels, the file's indices, over its palette of 256 opaque
// entries, 8 bits per pixel; without pixels when a side is 0.
RasterImage read(TStream& source);

// read() always the chunked way, for comparing the two ways (fuzz_xyz_whole_chunked).
RasterImage readChunked(TStream& source);

} // namespace XYZReader
