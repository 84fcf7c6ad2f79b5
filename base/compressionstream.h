#pragma once

#include <cstdint>

#include <memory>

class TStream;
struct z_stream_s;

// The four levels a compression stream is made with: zlib's 0, 1, its default (-1, taken as 6)
// and 9.
enum class TCompressionLevel : std::uint8_t { None, Fastest, Default, Max };

// The zlib level of a compression level.
int zlibLevel(TCompressionLevel level);

// Deflates what is written to it into one zlib stream (RFC 1950: 15-bit window, memory level 8,
// default strategy) and writes the compressed bytes to a destination stream in pieces of
// BufferBytes, each when its buffer is full. The object does not own the destination.
//  - Made: ECompressionError "Fehler" when the deflater cannot be set up.
//  - write(): always answers the full count. A destination that takes fewer bytes than offered
//    raises EWriteError "Stream-Schreibfehler"; a deflater error ECompressionError "Fehler".
//  - finish(): ends the zlib stream (last block, Adler-32) and writes the rest, raising as
//    write() does. Destroyed without finish() (while a failure passes), it finishes the stream
//    with what it was given and drops any failure of its own.
class TCompressionStream {
public:
    static constexpr std::int64_t BufferBytes = 65536;

    // zlibLevel from -1 to 9.
    TCompressionStream(TStream& destination, int zlibLevel);
    TCompressionStream(const TCompressionStream&) = delete;
    TCompressionStream& operator=(const TCompressionStream&) = delete;
    ~TCompressionStream();

    std::int64_t write(const void* buffer, std::int64_t count);
    void finish();

private:
    int deflateStep(int flush);
    void writeOut();

    TStream& destination_;
    std::unique_ptr<z_stream_s> zlib_;
    std::unique_ptr<unsigned char[]> buffer_;
    bool finished_ = false;
};
