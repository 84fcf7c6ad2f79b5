#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

class TStream;

// The compressed body of an XYZ file (the palette and the indices, one zlib stream) as every
// writer makes it, at the levels 0 to 12. Each level is made by the encoder that, measured on
// pictures like the game's (bench_xyz_levels), gives files at least as small as zlib's at that
// level in less time:
//
//   level     0        1-3       4             5             6             7-9       10-12
//   encoder   stored   zlib 1-3  libdeflate 4  libdeflate 6  libdeflate 7  zlib 7-9  libdeflate 10-12
//
// Level 0 is stored blocks of 65,535 bytes, as zlib's compress2() makes them; levels 10 to 12
// are libdeflate's slow best, for the smallest files. -1 stands for zlib's default, level 6.
// ZopfliLevel, above them and offered apart, is zopfli at 15 iterations: smaller files still,
// at some hundred times level 9's time.
// Whatever the encoder, the zlib header records the level as zlib would (its FLEVEL bits), and
// every stream reads back through any zlib reader.
//
// The writer compresses what is written to it into one zlib stream at one of the levels above
// and writes the stream to a destination. The body's size is told in advance, so that the
// encoders that work in one shot collect it in one allocation.
//  - write(): takes every byte; the streaming encoders pass full buffers on to the destination.
//  - finish(): ends the stream and writes the rest.
// A destination that takes fewer bytes than offered raises EWriteError "Stream-Schreibfehler", a
// failing encoder ECompressionError "Fehler". Destroyed without finish() (a failure passing), the
// zlib encoder finishes its stream as TCompressionStream does; the others drop what they hold.
class XYZBodyWriter {
public:
    static constexpr int MaxLevel = 12;
    static constexpr int ZopfliLevel = 13;
    static constexpr int ZopfliIterations = 15;

    enum class Encoder : std::uint8_t { Stored, Zlib, Libdeflate, Zopfli };
    struct EncoderChoice {
        Encoder encoder;
        int level; // the encoder's own level
    };
    // The encoder and its level for one of ours (-1 to ZopfliLevel).
    static EncoderChoice encoderFor(int level);

    // level from -1 to ZopfliLevel.
    XYZBodyWriter(TStream& destination, int level, std::size_t bodyBytes);
    XYZBodyWriter(const XYZBodyWriter&) = delete;
    XYZBodyWriter& operator=(const XYZBodyWriter&) = delete;
    ~XYZBodyWriter();

    void write(const unsigned char* bytes, std::size_t count);
    void finish();

    class Sink;

private:
    std::unique_ptr<Sink> sink_;
};
