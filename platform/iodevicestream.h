#pragma once

#include "base/stream.h"

class QIODevice;

// A stream over an open Qt device, whose position 0 is where the device stood when the stream
// was made. On a random-access device every seek and size() go through to the device. On a
// sequential one the stream only moves forward: seek() answers the count of bytes read or
// written so far and moves nothing, and size() is that count plus what the device has
// available. The device is not owned and must outlive the stream.
class TIODeviceStream : public TStream {
public:
    explicit TIODeviceStream(QIODevice& device);

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;
    std::int64_t size() override;

private:
    QIODevice& device_;
    std::int64_t origin_ = 0;
    std::int64_t moved_ = 0; // bytes read or written on a sequential device
};
