/*
 * Puts a size check in front of each allocation: the checks return or raise, so what follows them
 * works within bounds. allocate() and readRest() check first, then ask for the memory and turn a
 * null result into a fault. The one shared state is a running total, which grows with each image
 * made and does not shrink when one is freed.
 */
#include "raster/imagelimits.h"

#include "base/platformfaults.h"
#include "base/stream.h"

#include <algorithm>
#include <atomic>

namespace ImageLimits {

namespace {

// Counted from any thread: images of separate files may be read in parallel.
std::atomic<std::int64_t> allocatedSoFar = 0;

} // namespace

void checkPixels(std::int64_t width, std::int64_t height)
{
    if (!fits(width, height))
        raiseFault(PlatformFault::ImageTooLarge, {width, height});
}

void checkSides(std::int64_t width, std::int64_t height)
{
    // A 0 for the other side leaves the area out: 20000 x 20000 passes here, while checkPixels
    // refuses its 400,000,000 pixels.
    if (!fits(width, 0) || !fits(height, 0))
        raiseFault(PlatformFault::ImageTooLarge, {width, height});
}

void checkFileBytes(std::int64_t bytes)
{
    if (bytes > MaxFileBytes)
        raiseFault(PlatformFault::FileTooLarge, {MaxFileBytes});
}

RasterImage allocate(std::int64_t width, std::int64_t height, PixelLayout layout, std::size_t leadingBytes)
{
    checkPixels(width, height);
    // Returned early, so that missing pixels below can only mean failed memory.
    if (width == 0 || height == 0)
        return RasterImage(int(width), int(height));
    RasterImage image = RasterImageAllocation::make(int(width), int(height), layout, leadingBytes);
    if (!image.hasPixels())
        raiseFault(PlatformFault::OutOfResources);
    allocatedSoFar += std::int64_t(image.pixelBytes());
    return image;
}

std::int64_t allocatedBytes()
{
    return allocatedSoFar;
}

ByteBuffer readRest(TStream& stream)
{
    // A negative count would become a huge std::size_t.
    const std::int64_t count = std::max<std::int64_t>(stream.remaining(), 0);
    checkFileBytes(count);
    ByteBuffer bytes{HugePages::allocate(std::size_t(count)), std::size_t(count)};
    if (!bytes.data)
        raiseFault(PlatformFault::OutOfResources);
    stream.readBuffer(bytes.data.get(), count);
    return bytes;
}

} // namespace ImageLimits
