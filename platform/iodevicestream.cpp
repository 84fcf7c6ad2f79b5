#include "platform/iodevicestream.h"

#include <QIODevice>

TIODeviceStream::TIODeviceStream(QIODevice& device)
    : device_(device), origin_(device.isSequential() ? 0 : device.pos())
{
}

qint64 TIODeviceStream::read(void* buffer, qint64 count)
{
    const qint64 got = device_.read(static_cast<char*>(buffer), count);
    if (got <= 0)
        return 0;
    moved_ += got;
    return got;
}

qint64 TIODeviceStream::write(const void* buffer, qint64 count)
{
    const qint64 put = device_.write(static_cast<const char*>(buffer), count);
    if (put <= 0)
        return 0;
    moved_ += put;
    return put;
}

qint64 TIODeviceStream::seek(qint64 offset, Origin origin)
{
    if (device_.isSequential())
        return moved_;
    qint64 target = offset;
    if (origin == Origin::Current)
        target += device_.pos() - origin_;
    else if (origin == Origin::End)
        target += device_.size() - origin_;
    if (target >= 0)
        device_.seek(origin_ + target);
    return device_.pos() - origin_;
}

qint64 TIODeviceStream::size()
{
    if (device_.isSequential())
        return moved_ + device_.bytesAvailable();
    return device_.size() - origin_;
}
