#pragma once

#include "raster/argb.h"
#include "raster/rasterimage.h"

#include <cstddef>
#include <span>
#include <vector>

class TStream;

// The writer of XYZ files (layout in xyzformat.h).
namespace XYZWriter {

// The 256 palette entries written for a picture of colours with the given palette, and how
// many of them pixels may use:
//  - a palette of 1 to 256 entries: its entries, the rest black and unused (pixels take the
//    nearest existing entry);
//  - no palette: the picture's own colours in the order they first occur when there are at most
//    256, the rest black and unused; beyond 256 colours the fixed 3-3-2 palette (8 levels of red
//    and green, 4 of blue), every entry usable.
struct FilePalette {
    std::vector<Argb::Color> entries; // 256
    std::size_t usable = 0;
};
FilePalette filePalette(const RasterImage& image, std::span<const Argb::Color> palette);

// Writes an XYZ file of image at the destination's position: the header (its width and height),
// checked write by write, then one zlib stream at level (-1 to XYZBodyWriter::ZopfliLevel, made as
// xyzbodywriter.h says) with the palette of filePalette() and, for each pixel (any layout; alpha
// is ignored), the index of the usable entry nearest to its colour (the first of equally near
// ones). A picture without pixels writes the palette alone. A side beyond 65,535 cannot be
// described by the header: EXYZWriteError before anything is written. Raises EXYZWriteError when
// the destination takes less than the magic, the width or the height; EWriteError
// "Stream-Schreibfehler" when it takes less of the compressed data.
void write(TStream& destination, const RasterImage& image, std::span<const Argb::Color> palette, int level);

// Writes an XYZ file of indices as they are, without mapping any colour: palette (at most 256
// entries, alpha dropped) padded with black to 256 entries, and each pixel's byte its index
// (indices: Indexed8, or without pixels, the palette then written all the same; its own palette
// not looked at). Indices beyond the palette are written as they are and name a black entry.
// Raises EXYZWriteError for a size the header cannot describe, pixels of another layout or more
// than 256 entries, before anything is written; otherwise as write().
void writeIndexed(TStream& destination, const RasterImage& indices, std::span<const Argb::Color> palette, int level);

} // namespace XYZWriter
