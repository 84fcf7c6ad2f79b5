#pragma once

#include "raster/codec.h"
#include "raster/rasterimage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One XYZ file read for the gdk-pixbuf loader as it arrives, in pieces, over the core XYZ codec;
// plain C++, no GLib, so that the unit test and the fuzz target drive it as gdk-pixbuf does. The
// bytes are gathered and read whole by the codec at the end: the codec reads a stream, not a
// piece at a time.
//  - The header (the first 8 bytes) is checked as soon as it is in: the codec's headerSize
//    (EXYZHeaderError for another magic), a side of 0 (EPixbufNoPixels, a GdkPixbuf has at least
//    one pixel), then ImageLimits::checkPixels (EOutOfResources), all before any allocation.
//  - What is kept is bounded by the header: at most XYZFormat::largestFileBytes(size) and one
//    byte more.
//    When more arrives, the codec reads what is kept at once and raises its failure (a file that
//    long goes on past any chunk the codec fetches, a defective file length); the rest is never
//    stored.
// Every failure is one of our Exception classes (or std::bad_alloc); after one the object is
// not used again.
class XYZPixbufLoad {
public:
    // Takes the file's next piece. Answers true for the piece that completes the header (once),
    // when size() becomes known; raises as described above.
    bool append(std::span<const unsigned char> piece);

    // The width and height the header states; nothing until its 8 bytes are in.
    std::optional<ImageSides> size() const { return size_; }

    // The bytes kept so far.
    std::int64_t keptBytes() const { return std::int64_t(bytes_.size()); }

    // Reads the file from the bytes gathered: its palette and indices (CodecForm::Stored, an
    // Indexed8 picture of size() whose palette is the file's 256 entries). Raises what the codec
    // raises: EXYZHeaderError when fewer than 8 bytes came, the codec's failure for a damaged body.
    RasterImage finish();

    // Writes the colours of an Indexed8 picture (indices beyond its palette give black) as 3 bytes
    // per pixel, red, green, blue, to rows of rowstride bytes from pixels (width x 3 bytes written
    // per row, the last row no longer than that).
    static void writeRgb(const RasterImage& indexed, unsigned char* pixels, std::ptrdiff_t rowstride);

private:
    RasterImage read();

    std::vector<unsigned char> bytes_;
    std::optional<ImageSides> size_;
    std::int64_t limit_ = 0;
    std::optional<RasterImage> read_;
};
