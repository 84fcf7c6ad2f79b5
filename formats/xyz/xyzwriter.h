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
// the header, checked write by write, then one zlib stream at zlibLevel (-1 to 9, usual
// settings) with the palette of filePalette() and, for each pixel of image (any format, of that
// size; alpha is ignored), the index of the usable entry nearest to its colour (the first of
// equally near ones). When a side of size is 0 no pixel is written and image, null then, is not
// looked at. A side beyond 65,535 cannot be described by the header, and an image of another
// size than size cannot be written: both raise EXYZWriteError before anything is written.
// Raises EXYZWriteError when the destination takes less than the magic, the width or the
// height; EWriteError "Stream-Schreibfehler" when it takes less of the compressed data.
void write(TStream& destination, QSize size, const QImage& image, const QList<QRgb>& palette, int zlibLevel);

// Writes a Format_Indexed8 image as an XYZ file at the destination's position, its indices as
// they are and its colour table as the palette (alpha dropped; fewer than 256 entries padded
// with black), at zlibLevel (-1 to 9). Failures as write() raises them, also for another format
// or a side beyond 65,535.
void writeIndexed(TStream& destination, const QImage& image, int zlibLevel);

} // namespace XYZWriter
