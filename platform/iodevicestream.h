#pragma once

#include "platform/stream.h"

class QIODevice;

// A stream over an open Qt device, whose position 0 is where the device stood when the stream
// was made. On a random-access device every seek and size() go through to the device. On a
// sequential one the stream only moves forward: seek() answers the count of bytes read or
// written so far and moves nothing, and size() is that count plus what the device has
// available. The device is not owned and must outlive the stream.
class TIODeviceStream : public TStream {
public:
    explicit TIODeviceStream(QIODevice& device);

    qint64 read(void* buffer, qint64 count) override;
    qint64 write(const void* buffer, qint64 count) override;
    qint64 seek(qint64 offset, Origin origin) override;
    qint64 size() override;

private:
    QIODevice& device_;
    qint64 origin_ = 0;
    qint64 moved_ = 0; // bytes read or written on a sequential device
};
