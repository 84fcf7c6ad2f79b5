/*
 * Tests sizes against ImageBounds before memory is taken and turns a refusal into a raised fault.
 * Both allocate() overloads check, allocate and then add the image's bytes to a shared atomic
 * counter that never goes down, so a failed attempt leaves it unchanged.
 */
#include "imaging/imagelimits.h"

#include "platform/exceptions.h"
#include "platform/hugepages.h"
#include "platform/platformfaults.h"
#include "platform/stream.h"

#include <atomic>
#include <cstdlib>

namespace ImageLimits {

namespace {

// Counted from any thread: images of separate files may be read in parallel.
std::atomic<qint64> allocatedSoFar = 0;

bool sideFits(qint64 side)
{
    // A height of 0 passes both the side and the area test, so the result depends on this side
    // alone.
    return ImageBounds::fits(side, 0);
}

} // namespace

bool fits(qint64 width, qint64 height)
{
    return ImageBounds::fits(width, height);
}

void checkPixels(qint64 width, qint64 height)
{
    if (!fits(width, height))
        raiseFault(PlatformFault::ImageTooLarge, {QString::number(width), QString::number(height)});
}

void checkSides(qint64 width, qint64 height)
{
    if (!sideFits(width) || !sideFits(height))
        raiseFault(PlatformFault::ImageTooLarge, {QString::number(width), QString::number(height)});
}

void checkFileBytes(qint64 bytes)
{
    if (bytes > MaxFileBytes)
        raiseFault(PlatformFault::FileTooLarge, {QString::number(MaxFileBytes)});
}

QImage allocate(qint64 width, qint64 height, QImage::Format format)
{
    checkPixels(width, height);
    QImage image(int(width), int(height), format);
    if (image.isNull())
        raiseFault(PlatformFault::OutOfResources);
    HugePages::advise(image.bits(), size_t(image.sizeInBytes()));
    allocatedSoFar += image.sizeInBytes();
    return image;
}

QImage allocate(qint64 width, qint64 height, QImage::Format format, qint64 headroomBytes)
{
    Q_ASSERT(headroomBytes >= 0 && headroomBytes % 16 == 0);
    checkPixels(width, height);
    // Rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives 12
    // bytes.
    const qint64 bytesPerLine = (width * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    uchar* buffer = HugePages::allocate(size_t(headroomBytes + bytesPerLine * height)).release();
    if (!buffer)
        raiseFault(PlatformFault::OutOfResources);
    // The cleanup function gets the start of the buffer, not the first pixel, because the headroom
    // belongs to the same allocation.
    QImage image(buffer + headroomBytes, int(width), int(height), bytesPerLine, format,
                 [](void* allocated) { HugePages::Free()(static_cast<uchar*>(allocated)); }, buffer);
    if (image.isNull()) {
        // A null image never runs the cleanup function, so the buffer is freed here.
        HugePages::Free()(buffer);
        raiseFault(PlatformFault::OutOfResources);
    }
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
    // Checked before the resize, so an oversized stream costs no memory.
    checkFileBytes(count);
    QByteArray bytes;
    if (count > 0) {
        bytes.resize(count);
        stream.readBuffer(bytes.data(), count);
    }
    return bytes;
}

} // namespace ImageLimits
