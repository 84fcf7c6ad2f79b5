#pragma once

#include "imaging/imagebounds.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

class TStream;

// The bounds that keep any header, however absurd, from making the program allocate without
// limit. A decoded image is held at 32 bits per pixel, and an image view may keep one scaled
// copy of it, so 2^27 pixels (512 MiB decoded, e.g. 16384 x 8192) keeps the worst case near
// 1 GiB while leaving room for every camera and scanner image in use. Each side on its own is
// bounded too, also when the other is 0: by 2^24 - 1, the largest size a widget takes, so that
// a view can always take its image's size (an image of 32 bits per pixel could be at most 2^26
// wide). Formats that are read whole into memory are bounded by the same byte count.
namespace ImageLimits {

inline constexpr qint64 MaxPixels = ImageBounds::MaxPixels;
inline constexpr qint64 MaxSidePx = ImageBounds::MaxSidePx;
inline constexpr qint64 MaxFileBytes = ImageBounds::MaxFileBytes;

// Whether an image of width x height pixels may be allocated: both sides from 0 to MaxSidePx
// and width x height pixels (in 64-bit arithmetic) at most MaxPixels.
bool fits(qint64 width, qint64 height);

// Raises EOutOfResources "Systemressourcen erschöpft." unless fits(width, height); its shell
// text names the size, "the image is too large (65535 x 65535)".
void checkPixels(qint64 width, qint64 height);

// Raises EOutOfResources "Systemressourcen erschöpft." when either side is negative or beyond
// MaxSidePx, whatever the area: for sizes that allocate nothing themselves (a metafile's frame)
// but that a view takes and that drawing computes with. The shell text names the size.
void checkSides(qint64 width, qint64 height);

// Raises EOutOfResources "Systemressourcen erschöpft." for a file of more than MaxFileBytes, to
// be read whole; the shell text names the bound.
void checkFileBytes(qint64 bytes);

// A new image of width x height pixels (both above 0) in format, contents undefined: checks
// the size with checkPixels and raises EOutOfResources when the memory cannot be had. Every
// decoder allocates its pixels here, after it has checked what it can of its input.
QImage allocate(qint64 width, qint64 height, QImage::Format format);

// The same with headroomBytes (a multiple of 16) more in front of the first pixel, at
// image.bits() - headroomBytes, for a decoder that inflates a header and the pixels in one piece
// (an XYZ file's palette): they belong to the image's buffer and are freed with it. A copy of
// the image (Qt's copy on write) has no headroom.
QImage allocate(qint64 width, qint64 height, QImage::Format format, qint64 headroomBytes);

// The bytes of every image allocate() has made in this process, so that a test can tell
// whether a failing load allocated its image before it failed.
qint64 allocatedBytes();

// Reads everything from the stream's position to its end. Raises EOutOfResources beyond
// MaxFileBytes (checkFileBytes) and EReadError when the stream delivers less than its size promised.
QByteArray readRest(TStream& stream);

} // namespace ImageLimits
