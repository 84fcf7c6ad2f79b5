#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

class TStream;

// The writer of XYZ files (layout beside the reader, xyzreader.h).
namespace XYZWriter {

// The 256 palette entries written for an image with the given palette, and how many of them
// pixels may use:
//  - a palette of 1 to 256 entries: its entries, the rest black and unused (pixels take the
//    nearest existing entry);
//  - no palette: the image's own colours in the order they first occur when there are at most
//    256, the rest black and unused; beyond 256 colours the fixed 3-3-2 palette (8 levels of red
//    and green, 4 of blue), every entry usable.
struct FilePalette {
    QList<QRgb> entries; // 256
    qsizetype usable = 0;
};
FilePalette filePalette(const QImage& image, const QList<QRgb>& palette);

// Writes an XYZ file of size (the header's width and height) at the destination's position:
// the header, checked write by write, then one zlib stream at level (-1 to 12, made as
// xyzbodywriter.h says) with the palette of filePalette() and, for each pixel of image (any format, of that
// size; alpha is ignored), the index of the usable entry nearest to its colour (the first of
// equally near ones). When a side of size is 0 no pixel is written and image, null then, is not
// looked at. A side beyond 65,535 cannot be described by the header, and an image of another
// size than size cannot be written: both raise EXYZWriteError before anything is written.
// Raises EXYZWriteError when the destination takes less than the magic, the width or the
// height; EWriteError "Stream-Schreibfehler" when it takes less of the compressed data.
void write(TStream& destination, QSize size, const QImage& image, const QList<QRgb>& palette, int level);

// Writes an XYZ file of size from palette indices as they are, without mapping any colour:
// palette (at most 256 entries, alpha dropped) padded with black to 256 entries, and each
// pixel's byte is its index in indices (Format_Indexed8 of that size, its own colour table not
// looked at; null when a side of size is 0, the palette then written all the same). Indices
// beyond the palette are written as they are and name a black entry. Raises EXYZWriteError for a
// size the header cannot describe, an image of another size or format, or more than 256
// entries, before anything is written; otherwise as write().
void writeIndexed(TStream& destination, QSize size, const QImage& indices, const QList<QRgb>& palette,
                  int level);

} // namespace XYZWriter
