#pragma once

#include "raster/rasterimage.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

class TStream;

// The form in which read() hands the pixels out.
enum class CodecForm {
    Stored,  // indices and palette where the file has them
    Colours, // colours throughout, for drawing
};

struct CodecWriteSettings {
    // Where the format compresses: XYZ -1 (zlib's default, 6) to Codec::maxLevel, or its
    // smallestLevel (formats/xyz/xyzbodywriter.h).
    int level = 9;
};

// The width and height a file's header states.
struct ImageSides {
    int width = 0;
    int height = 0;
    friend bool operator==(ImageSides, ImageSides) = default;
};

// A file format as every program sees it: its name, the extensions its files carry, a test of a
// file's first bytes, reading a file and, where the format is written, writing one. Each folder
// under formats/ exports one such value; the codec table (formats/codectable.h) lists them.
struct Codec {
    // How many of a file's first bytes every signature test can tell by.
    static constexpr std::size_t SignatureBytes = 64;

    const char* name;                        // as users know it: "PNG"
    std::span<const char* const> extensions; // lower case, without the dot, the usual one first
    // Whether a file starting with head (its first SignatureBytes bytes, fewer for a shorter
    // file) is of this format; nullptr for a format without a signature.
    bool (*signature)(std::span<const unsigned char> head);
    // The size a file's first bytes (SignatureBytes of them) state, nothing decoded, raising the
    // format's failure for a header it refuses; nullptr for a format that does not state it there.
    ImageSides (*headerSize)(std::span<const unsigned char> head);
    // Reads the file the stream holds from its position to its end. In CodecForm::Stored an
    // indexed file gives Indexed8 pixels, the file's indices, over its palette; any other file,
    // and every file in CodecForm::Colours, Rgb32 when its transparency is None and Argb32
    // otherwise. Raises the format's own failures, with their messages as the window shows them.
    RasterImage (*read)(TStream& stream, CodecForm form);
    // Writes image at the stream's position; nullptr for a format that is not written. Raises the
    // format's failures, and what the stream raises.
    void (*write)(TStream& stream, const RasterImage& image, const CodecWriteSettings& settings);
    // The highest compression level write() takes (CodecWriteSettings::level, from 0 up); 0 for a
    // format written at no level of the caller's choosing.
    int maxLevel = 0;
    // A level beyond maxLevel that write() takes for the smallest files at any cost (XYZ: zopfli);
    // 0 for none.
    int smallestLevel = 0;
    // Where reading needs more than the core (a metafile's player, which draws with Qt and is
    // loaded and made ready when first needed): undoes what reading made ready, once the program
    // reads no more (CodecTable::Reading); nullptr for the others.
    void (*finish)() = nullptr;

    bool matches(std::span<const unsigned char> head) const { return signature && signature(head); }
    // Whether extension (without the dot, any case, UTF-8) is one of this format's.
    bool hasExtension(std::string_view extension) const;
};

// Whether two names are equal in ASCII letters of any case.
bool sameIgnoringCase(std::string_view one, std::string_view other);
