#pragma once

#include <QImage>

class TStream;

// The PNG file format's reader: checks a file chunk by chunk, decodes it through libpng and
// answers its pixels with the transparency the file gives them. It builds no graphic; the PNG
// image kind and the icons' PNG images both read through it.
namespace PngFormat {

// The transparency taken from the file alone: a tRNS colour (grey or RGB) or a single
// non-opaque palette entry is left out (KeyColor); other palette alpha and alpha channels
// blend (Alpha); anything else is opaque (None).
enum class Transparency { None, KeyColor, Alpha };

// A decoded file. The image's format tells how its pixels are held, and transparency how they
// are meant to be drawn.
struct Image {
    // Format_RGB32 when opaque, Format_ARGB32 otherwise (alpha 0 for the left-out colour or
    // entry).
    QImage image;
    Transparency transparency = Transparency::None;
};

// Reads the file from the stream's position to its end, in pieces: once to check it, once to
// decode it. Every fault of the file raises an EPNGError with the PNG reader's message for its
// cause (a stream that delivers less than its size ends unexpectedly); an image or file beyond
// ImageLimits raises EOutOfResources. Leaves the stream's position anywhere.
Image read(TStream& stream);

} // namespace PngFormat
