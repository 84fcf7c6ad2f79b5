#pragma once

#include "base/bytebuffer.h"
#include "raster/rasterimage.h"

#include <cstdint>

class TStream;

// The bounds that keep any header, however absurd, from making a program allocate without
// limit. A decoded image is held at 32 bits per pixel, and an image view may keep one scaled
// copy of it, so 2^27 pixels (512 MiB decoded, e.g. 16384 x 8192) keeps the worst case near
// 1 GiB while leaving room for every camera and scanner image in use. Each side on its own is
// bounded too, also when the other is 0: by 2^24 - 1, the largest size a widget takes, so that
// a view can always take its image's size (an image of 32 bits per pixel could be at most 2^26
// wide). Formats that are read whole into memory are bounded by the same byte count.
namespace ImageLimits {

inline constexpr std::int64_t MaxPixels = std::int64_t(1) << 27;
inline constexpr std::int64_t MaxSidePx = (std::int64_t(1) << 24) - 1;
inline constexpr std::int64_t MaxFileBytes = std::int64_t(1) << 29;

// Whether an image of width x height pixels may be allocated: both sides from 0 to MaxSidePx
// and width x height pixels at most MaxPixels.
constexpr bool fits(std::int64_t width, std::int64_t height)
{
    return width >= 0 && width <= MaxSidePx && height >= 0 && height <= MaxSidePx
        && (width == 0 || height <= MaxPixels / width);
}

// Raises EOutOfResources "Systemressourcen erschöpft." unless fits(width, height); its shell
// text names the size, "the image is too large (65535 x 65535)".
void checkPixels(std::int64_t width, std::int64_t height);

// Raises EOutOfResources "Systemressourcen erschöpft." when either side is negative or beyond
// MaxSidePx, whatever the area: for sizes that allocate nothing themselves (a metafile's frame)
// but that a view takes and that drawing computes with. The shell text names the size.
void checkSides(std::int64_t width, std::int64_t height);

// Raises EOutOfResources "Systemressourcen erschöpft." for a file of more than MaxFileBytes, to
// be read whole; the shell text names the bound.
void checkFileBytes(std::int64_t bytes);

// A new picture of width x height pixels in layout, contents undefined: checks the size with
// checkPixels and raises EOutOfResources when the memory cannot be had. A side of 0 gives a
// picture of that size without pixels. Every decoder allocates its pixels here, after it has
// checked what it can of its input. leadingBytes: room before the first row
// (RasterImageAllocation::make).
RasterImage allocate(std::int64_t width, std::int64_t height, PixelLayout layout, std::size_t leadingBytes = 0);

// The bytes of every image allocate() has made in this process, so that a test can tell
// whether a failing load allocated its image before it failed.
std::int64_t allocatedBytes();

// Reads everything from the stream's position to its end. Raises EOutOfResources beyond
// MaxFileBytes (checkFileBytes) or when the memory cannot be had, and EReadError when the stream
// delivers less than its size promised.
ByteBuffer readRest(TStream& stream);

} // namespace ImageLimits
