#pragma once

#include <QByteArray>
#include <QtGlobal>

class TStream;

// The bounds that keep any header, however absurd, from making the program allocate without
// limit. A decoded image is held at 32 bits per pixel, and an image view may keep one scaled
// copy of it, so 2^27 pixels (512 MiB decoded, e.g. 16384 x 8192) keeps the worst case near
// 1 GiB while leaving room for every camera and scanner image in use. Formats that are read
// whole into memory are bounded by the same byte count.
namespace ImageLimits {

inline constexpr qint64 MaxPixels = qint64(1) << 27;
inline constexpr qint64 MaxFileBytes = qint64(1) << 29;

// Raises EOutOfResources "Systemressourcen erschöpft." when width x height pixels (in 64-bit
// arithmetic) exceed MaxPixels or either side is negative.
void checkPixels(qint64 width, qint64 height);

// Reads everything from the stream's position to its end. Raises EOutOfResources beyond
// MaxFileBytes and EReadError when the stream delivers less than its size promised.
QByteArray readRest(TStream& stream);

} // namespace ImageLimits
