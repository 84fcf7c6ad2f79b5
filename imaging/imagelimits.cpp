#include "imagelimits.h"

#include "exceptions.h"
#include "platformtext.h"
#include "stream.h"

#include <algorithm>
#include <atomic>

namespace ImageLimits {

namespace {

// Counted from any thread: images of separate files may be read in parallel.
std::atomic<qint64> allocatedSoFar = 0;

} // namespace

void checkPixels(qint64 width, qint64 height)
{
    const qint64 columns = std::max<qint64>(width, 1);
    const qint64 rows = std::max<qint64>(height, 1);
    if (width < 0 || height < 0 || rows > MaxPixels / columns)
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
