#include "imaging/imagelimits.h"

#include "platform/exceptions.h"
#include "platform/platformtext.h"
#include "platform/stream.h"

#include <atomic>

namespace ImageLimits {

namespace {

// Counted from any thread: images of separate files may be read in parallel.
std::atomic<qint64> allocatedSoFar = 0;

} // namespace

void checkPixels(qint64 width, qint64 height)
{
    const auto sideFits = [](qint64 side) { return side >= 0 && side <= MaxSidePx; };
    if (!sideFits(width) || !sideFits(height) || (width > 0 && height > MaxPixels / width))
        throw EOutOfResources(PlatformText::OutOfResources);
}

QImage allocate(qint64 width, qint64 height, QImage::Format format)
{
    checkPixels(width, height);
    QImage image(int(width), int(height), format);
    if (image.isNull())
        throw EOutOfResources(PlatformText::OutOfResources);
    allocatedSoFar += image.sizeInBytes();
    return image;
}

qint64 allocatedBytes()
{
    return allocatedSoFar;
}

QByteArray readRest(TStream& stream)
{
    const qint64 count = stream.remaining();
    if (count > MaxFileBytes)
        throw EOutOfResources(PlatformText::OutOfResources);
    QByteArray bytes;
    if (count > 0) {
        bytes.resize(count);
        stream.readBuffer(bytes.data(), count);
    }
    return bytes;
}

} // namespace ImageLimits
