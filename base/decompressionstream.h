#pragma once

#include <cstdint>

#include <memory>

class TStream;
struct z_stream_s;

// Inflates one zlib stream (RFC 1950) read from a source stream. The source is fetched in chunks
// of ChunkBytes, starting at its position when the decompression stream is made, and only when
// the input already fetched is used up; a reader can therefore tell from the source's position
// how far the inflater had to look. The object does not own the source.
//  - Made: EDecompressionError "Fehler" when the inflater cannot be set up.
//  - read(): ECompressionError "Fehler" for whatever the inflater rejects (header, deflate data,
//    an Adler-32 that does not match once its four bytes are in).
//  - Destroyed: moves the source back over the input it fetched but did not consume.
class TDecompressionStream {
public:
    static constexpr std::int64_t ChunkBytes = 65536;

    explicit TDecompressionStream(TStream& source);
    TDecompressionStream(const TDecompressionStream&) = delete;
    TDecompressionStream& operator=(const TDecompressionStream&) = delete;
    ~TDecompressionStream();

    // Delivers up to count bytes of the uncompressed data into buffer, fewer only when the source
    // or the zlib stream ends first. Answers the number delivered.
    std::int64_t read(void* buffer, std::int64_t count);

    // Whether the zlib stream has ended, its Adler-32 verified.
    bool ended() const { return ended_; }
    // Whether every fetched byte has gone into the inflater.
    bool inputUsedUp() const;

    // For a stream whose data has been read to its last byte while its Adler-32 still lies
    // (partly) beyond the fetched input: fetches one more chunk and lets the inflater verify the
    // check. Answers true when the stream then ends with no further data; false when the source
    // ends first or further data follows. A wrong check raises ECompressionError "Fehler".
    bool fetchAndVerifyEnd();

    // What became of the rest of a stream whose data the reader did not want.
    enum class Rest {
        Ended,       // the stream ended, its Adler-32 verified, after at most the limit of data
        CutOff,      // the fetched input ran out before the stream's end, no data having come out
        DataCutOff,  // the fetched input ran out before the stream's end, after some data
        BeyondLimit, // more than the limit of data came out
    };
    // Inflates the rest of the stream from the input already fetched (nothing more is fetched),
    // throwing its data away, until one of the three above. A rejected rest or a wrong Adler-32
    // raises ECompressionError "Fehler". Deflate expands up to about a thousandfold, so limit is
    // what bounds the work, in bytes of data.
    Rest discardFetchedRest(std::int64_t limit);

private:
    // Fetches the next chunk when the input is used up; false when the source gives nothing.
    bool fetch();
    // One inflate step; raises ECompressionError for anything but progress or the end.
    void inflateStep();

    TStream& source_;
    std::unique_ptr<z_stream_s> zlib_;
    std::unique_ptr<unsigned char[]> chunk_;
    bool ended_ = false;
};
