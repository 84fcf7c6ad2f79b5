#pragma once

#include <QtGlobal>

// A seekable byte stream. read() and write() report how many bytes moved; readBuffer() and
// writeBuffer() insist on the full count and raise EReadError "Stream-Lesefehler" or
// EWriteError "Stream-Schreibfehler" when fewer bytes move.
class TStream {
public:
    enum class Origin { Begin, Current, End };

    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream();

    virtual qint64 read(void* buffer, qint64 count) = 0;
    virtual qint64 write(const void* buffer, qint64 count) = 0;
    // Moves the position and answers the new one.
    virtual qint64 seek(qint64 offset, Origin origin) = 0;

    qint64 position() { return seek(0, Origin::Current); }
    void setPosition(qint64 position) { seek(position, Origin::Begin); }
    virtual qint64 size();
    qint64 remaining() { return size() - position(); }

    void readBuffer(void* buffer, qint64 count);
    void writeBuffer(const void* buffer, qint64 count);
};
