#pragma once

#include <cstdint>
#include <span>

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

    virtual std::int64_t read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t write(const void* buffer, std::int64_t count) = 0;
    // Moves the position and answers the new one.
    virtual std::int64_t seek(std::int64_t offset, Origin origin) = 0;

    std::int64_t position() { return seek(0, Origin::Current); }
    void setPosition(std::int64_t position) { seek(position, Origin::Begin); }
    virtual std::int64_t size();
    std::int64_t remaining() { return size() - position(); }

    // The bytes from the position to the end where the stream holds them in memory already (a
    // stream over bytes in memory), so that a reader may take them without a copy; empty for
    // any other stream. Valid until the stream is next written or destroyed.
    virtual std::span<const unsigned char> heldRest() { return {}; }

    void readBuffer(void* buffer, std::int64_t count);
    void writeBuffer(const void* buffer, std::int64_t count);
};
