#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

#include <span>

class TStream;

// What a file says about which of its pixels are left out.
enum class CodecTransparency {
    None,         // every pixel opaque
    ColorKey,     // the pixels of one colour (key) are left out; they come with alpha 0
    PaletteEntry, // the pixels of one palette entry (key, its index) are left out: the only entry
                  // whose alpha is below 255
    Alpha,        // each pixel by its own alpha, or its palette entry's
};

// A picture as a codec reads it from a file or writes it to one.
struct CodecImage {
    // As the file states it; a side of 0 is a picture without pixels.
    QSize size;
    // Null when a side is 0. Otherwise, read in CodecForm::Stored, an indexed file is
    // Format_Indexed8 whose colour table is its palette in the file's order (each entry with the
    // alpha the file gives it, 255 where it gives none, padded with opaque black to cover every
    // index the pixels use) and whose pixels are the file's indices; any other file, and every
    // file read in CodecForm::Colours, is Format_RGB32 when transparency is None and
    // Format_ARGB32 otherwise.
    QImage pixels;
    // The palette the file holds, in its order, where it holds one (also when a side is 0);
    // empty for the others.
    QList<QRgb> palette;
    CodecTransparency transparency = CodecTransparency::None;
    // ColorKey: the colour left out, opaque; PaletteEntry: the index of the entry left out.
    QRgb key = 0;
    // Bits per pixel as the file stores them (1 for a monochrome bitmap); 0 where that means
    // nothing (a metafile).
    int bitsPerPixel = 0;
};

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

// A file format as every program sees it: its name, the extensions its files carry, a test of a
// file's first bytes, reading a file and, where the format is written, writing one. Each folder
// under formats/ exports one such value; the codec table (formats/codectable.h) lists them.
struct Codec {
    // How many of a file's first bytes every signature test can tell by.
    static constexpr qsizetype SignatureBytes = 64;

    const char* name;                        // as users know it: "PNG"
    std::span<const char* const> extensions; // lower case, without the dot, the usual one first
    // Whether a file starting with head (its first SignatureBytes bytes, fewer for a shorter
    // file) is of this format; nullptr for a format without a signature.
    bool (*signature)(QByteArrayView head);
    // The size a file's first bytes (SignatureBytes of them) state, nothing decoded, raising the
    // format's failure for a header it refuses; nullptr for a format that does not state it there.
    QSize (*headerSize)(QByteArrayView head);
    // Reads the file the stream holds from its position to its end. Raises the format's own
    // failures, with their messages as the window shows them.
    CodecImage (*read)(TStream& stream, CodecForm form);
    // Writes image at the stream's position; nullptr for a format that is not written. Raises the
    // format's failures, and what the stream raises.
    void (*write)(TStream& stream, const CodecImage& image, const CodecWriteSettings& settings);
    // The highest compression level write() takes (CodecWriteSettings::level, from 0 up); 0 for a
    // format written at no level of the caller's choosing.
    int maxLevel = 0;
    // A level beyond maxLevel that write() takes for the smallest files at any cost (XYZ: zopfli);
    // 0 for none.
    int smallestLevel = 0;
    // Whether reading draws text (a metafile's), whose fonts take a QGuiApplication.
    bool drawsText = false;

    bool matches(QByteArrayView head) const { return signature && signature(head); }
    // Whether extension (without the dot, any case) is one of this format's.
    bool hasExtension(QStringView extension) const;
};
