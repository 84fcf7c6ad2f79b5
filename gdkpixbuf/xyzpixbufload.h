#pragma once

#include "imaging/codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include <optional>

// One XYZ file read for the gdk-pixbuf loader as it arrives, in pieces, over the table's XYZ
// codec; plain C++, no GLib, so that the unit test and the fuzz target drive it as gdk-pixbuf
// does. The bytes are gathered and read whole by the codec at the end: the codec reads a stream,
// not a piece at a time.
//  - The header (the first 8 bytes) is checked as soon as it is in: the codec's headerSize
//    (EXYZHeaderError for another magic), a side of 0 (EPixbufNoPixels, a GdkPixbuf has at least
//    one pixel), then ImageLimits::checkPixels (EOutOfResources), all before any allocation.
//  - What is kept is bounded by the header: at most largestFileBytes(size) and one byte more.
//    When more arrives, the codec reads what is kept at once and raises its failure (a file that
//    long goes on past any chunk the codec fetches, a defective file length); the rest is never
//    stored.
// Every failure is one of our Exception classes (or std::bad_alloc); after one the object is
// not used again.
class XYZPixbufLoad {
public:
    static constexpr qint64 HeaderBytes = 8;

    // Takes the file's next piece. Answers true for the piece that completes the header (once),
    // when size() becomes known; raises as described above.
    bool append(QByteArrayView piece);

    // The width and height the header states; invalid until its 8 bytes are in.
    QSize size() const { return size_; }

    // The bytes kept so far.
    qint64 keptBytes() const { return bytes_.size(); }

    // Reads the file from the bytes gathered: its palette and indices (CodecForm::Stored, a
    // Format_Indexed8 picture of size() whose colour table is the file's 256 entries). Raises
    // what the codec raises: EXYZHeaderError when fewer than 8 bytes came, the codec's failure
    // for a damaged body.
    CodecImage finish();

    // The most bytes taken as a file of size: header, zlib header and Adler-32, twice the body
    // (palette and indices) and one chunk of 65,536 bytes. Beyond twice its body, a file's
    // compressed data would have to be made of stored blocks of under 5 bytes.
    static qint64 largestFileBytes(QSize size);

    // Writes the colours of an indexed picture (Format_Indexed8; indices beyond its colour table
    // give black) as 3 bytes per pixel, red, green, blue, to rows of rowstride bytes from
    // pixels (width x 3 bytes written per row, the last row no longer than that).
    static void writeRgb(const QImage& indexed, uchar* pixels, qsizetype rowstride);

private:
    CodecImage read();

    QByteArray bytes_;
    QSize size_;
    qint64 limit_ = 0;
    std::optional<CodecImage> read_;
};
