/*
 * Maps stream positions onto a device by adding or subtracting the origin taken at construction.
 * Reads and writes also keep a running count, which stands in for the position where the device
 * cannot seek.
 */
#include "platform/iodevicestream.h"

#include <QIODevice>

TIODeviceStream::TIODeviceStream(QIODevice& device)
    : device_(device), origin_(device.isSequential() ? 0 : device.pos())
{
}

std::int64_t TIODeviceStream::read(void* buffer, std::int64_t count)
{
    const std::int64_t got = device_.read(static_cast<char*>(buffer), count);
    // Qt reports an error as -1; callers see it as zero bytes moved.
    if (got <= 0)
        return 0;
    moved_ += got;
    return got;
}

std::int64_t TIODeviceStream::write(const void* buffer, std::int64_t count)
{
    const std::int64_t put = device_.write(static_cast<const char*>(buffer), count);
    if (put <= 0)
        return 0;
    moved_ += put;
    return put;
}

std::int64_t TIODeviceStream::seek(std::int64_t offset, Origin origin)
{
    if (device_.isSequential())
        return moved_;
    std::int64_t target = offset;
    if (origin == Origin::Current)
        target += device_.pos() - origin_;
    else if (origin == Origin::End)
        target += device_.size() - origin_;
    // A target before the origin leaves the device where it is, and the unchanged position is
    // returned.
    if (target >= 0)
        device_.seek(origin_ + target);
    return device_.pos() - origin_;
}

std::int64_t TIODeviceStream::size()
{
    if (device_.isSequential())
        return moved_ + device_.bytesAvailable();
    return device_.size() - origin_;
}
