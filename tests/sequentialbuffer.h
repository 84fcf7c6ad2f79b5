#pragma once

#include <QIODevice>

#include <algorithm>
#include <cstring>

// A device that is sequential, as a pipe or a socket is: bytes go once, in pieces of at most
// 1000, no seeking, no size.
class SequentialBuffer : public QIODevice {
public:
    explicit SequentialBuffer(const QByteArray& bytes) : bytes_(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 count) override
    {
        const qint64 n = std::min({count, qint64(1000), bytes_.size() - at_});
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};
