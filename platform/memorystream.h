#pragma once

#include "platform/stream.h"

#include <QByteArray>

// A stream over bytes held in memory. Writing past the end grows it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

    qint64 read(void* buffer, qint64 count) override;
    qint64 write(const void* buffer, qint64 count) override;
    qint64 seek(qint64 offset, Origin origin) override;
    qint64 size() override { return bytes_.size(); }

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qint64 position_ = 0;
};
