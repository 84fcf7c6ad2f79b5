/*
 * Compresses a body into one zlib stream and writes it to a destination. The constructor turns the
 * level into an encoder and makes one sink for it, to which write() and finish() hand on. Stored
 * and zlib sinks work as the body arrives; the sink for libdeflate and zopfli keeps the whole body
 * until finish(). The stored sink's last block and checksum, and the whole output of the one-shot
 * encoders, are written only by finish(), so it must follow the last write().
 */
#include "formats/xyz/xyzbodywriter.h"

#include "base/compressionstream.h"
#include "base/platformfaults.h"
#include "base/stream.h"

#include "raster/bytefields.h"

#include <libdeflate.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

XYZBodyWriter::EncoderChoice XYZBodyWriter::encoderFor(int level)
{
    // Measured with bench_xyz_levels: at 1 to 3 and 7 to 9 no libdeflate level is both as small
    // and faster on every picture; at 4 to 6 the libdeflate level named is.
    static constexpr std::array<EncoderChoice, MaxLevel + 1> Table{{
        {Encoder::Stored, 0},
        {Encoder::Zlib, 1},
        {Encoder::Zlib, 2},
        {Encoder::Zlib, 3},
        {Encoder::Libdeflate, 4},
        {Encoder::Libdeflate, 6},
        {Encoder::Libdeflate, 7},
        {Encoder::Zlib, 7},
        {Encoder::Zlib, 8},
        {Encoder::Zlib, 9},
        {Encoder::Libdeflate, 10},
        {Encoder::Libdeflate, 11},
        {Encoder::Libdeflate, 12},
    }};
    // Tested before the clamp, which would bring a higher level down to MaxLevel. For zopfli the
    // choice's level field carries the number of iterations.
    if (level >= ZopfliLevel)
        return {Encoder::Zopfli, ZopfliIterations};
    // A negative level counts as 6, whose row names libdeflate at 7.
    return Table[size_t(std::clamp(level < 0 ? 6 : level, 0, MaxLevel))];
}

namespace {

constexpr unsigned char ZlibMethod = 0x78; // deflate, 32 KiB window

// The second header byte zlib writes at its level: FLEVEL in the top two bits (0 for 0 and 1,
// 1 for 2 to 5, 2 for 6, 3 above), then the check bits that make the pair a multiple of 31.
unsigned char zlibFlags(int level)
{
    const int recorded = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int flags = recorded << 6;
    // For level 6, flags is 128 and 0x7800 + 128 = 30848 leaves 3 over a multiple of 31, so 28 is
    // added: 156, or 0x9c. The outer remainder adds 0 rather than 31 when the pair already
    // divides.
    return (unsigned char)(flags + (31 - (ZlibMethod * 256 + flags) % 31) % 31);
}

void writeAll(TStream& destination, const unsigned char* bytes, std::size_t count)
{
    if (destination.write(bytes, std::int64_t(count)) != std::int64_t(count))
        raiseFault(PlatformFault::Write);
}

} // namespace

// Takes the body in pieces of whatever size the caller has; finish() comes once, after the last
// piece, and ends the zlib stream.
class XYZBodyWriter::Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const unsigned char* bytes, std::size_t count) = 0;
    virtual void finish() = 0;
};

namespace {

// Stored blocks of 65,535 bytes, each passed on whole once the next byte shows it is not the
// last, with the Adler-32 after the last: the bytes compress2() gives at level 0.
class StoredSink final : public XYZBodyWriter::Sink {
public:
    explicit StoredSink(TStream& destination) : destination_(destination)
    {
        staging_[0] = ZlibMethod;
        staging_[1] = zlibFlags(0);
    }

    void write(const unsigned char* bytes, std::size_t count) override
    {
        while (count > 0) {
            // A full block waits here because only the next byte proves it is not the last. A body
            // of 65,535 bytes is written by finish() as one final block; one byte more sends that
            // block on as not final and leaves a final block of 1 byte. An empty body still gets a
            // final block of length 0.
            if (held_ == BlockBytes)
                passOn(false);
            const std::size_t piece = std::min(count, BlockBytes - held_);
            std::memcpy(staging_.data() + DataAt + held_, bytes, piece);
            // The checksum runs over the body's bytes alone, across blocks, without the headers
            // between them.
            adler_ = libdeflate_adler32(adler_, bytes, piece);
            held_ += piece;
            bytes += piece;
            count -= piece;
        }
    }

    void finish() override { passOn(true); }

private:
    static constexpr std::size_t BlockBytes = 65535;
    static constexpr std::size_t DataAt = 2 + 5; // after the zlib header and a block's header

    void passOn(bool last)
    {
        // Each block's header is rewritten in the same place, behind the two bytes of the zlib
        // header.
        unsigned char* block = staging_.data() + 2;
        block[0] = last ? 1 : 0; // BFINAL, BTYPE 00
        ByteFields::put16(block + 1, std::uint16_t(held_));
        // The length is followed by its complement, as deflate requires: 1 gives 0x0001 and
        // 0xfffe. The outer cast cuts off the upper bits that ~ sets when it widens to int.
        ByteFields::put16(block + 3, std::uint16_t(~std::uint16_t(held_)));
        std::size_t end = DataAt + held_;
        if (last) {
            ByteFields::put32be(staging_.data() + end, adler_);
            end += 4;
        }
        // The zlib header goes out only with the first block: a full first block that is not the
        // last takes 65,542 bytes, a later one 65,540.
        const std::size_t start = headerWritten_ ? 2 : 0;
        writeAll(destination_, staging_.data() + start, end - start);
        headerWritten_ = true;
        held_ = 0;
    }

    TStream& destination_;
    // Room for both headers, a full block and the checksum, so the last block and its ending leave
    // in one write.
    std::array<unsigned char, DataAt + BlockBytes + 4> staging_;
    std::size_t held_ = 0;
    bool headerWritten_ = false;
    // Adler-32 starts at 1, which is also the checksum of an empty body.
    std::uint32_t adler_ = 1;
};

// zlib's own deflater, streaming.
class ZlibSink final : public XYZBodyWriter::Sink {
public:
    ZlibSink(TStream& destination, int level) : stream_(destination, level) {}
    void write(const unsigned char* bytes, std::size_t count) override { stream_.write(bytes, count); }
    void finish() override { stream_.finish(); }

private:
    TCompressionStream stream_;
};

// libdeflate and zopfli, which compress in one shot: the body is collected, then compressed whole.
class WholeSink final : public XYZBodyWriter::Sink {
public:
    WholeSink(TStream& destination, XYZBodyWriter::EncoderChoice encoder, int recordedLevel, std::size_t bodyBytes)
        : destination_(destination), encoder_(encoder), recordedLevel_(recordedLevel)
    {
        // Only a reservation: a body longer than announced still fits, at the cost of growing the
        // vector.
        body_.reserve(size_t(bodyBytes));
    }

    void write(const unsigned char* bytes, std::size_t count) override { body_.insert(body_.end(), bytes, bytes + count); }

    void finish() override
    {
        if (encoder_.encoder == XYZBodyWriter::Encoder::Zopfli)
            finishWithZopfli();
        else
            finishWithLibdeflate();
    }

private:
    void finishWithZopfli()
    {
        ZopfliOptions options;
        ZopfliInitOptions(&options);
        options.numiterations = encoder_.level;
        // Zopfli appends to what these two describe, so they must start as null and 0.
        unsigned char* out = nullptr;
        size_t size = 0;
        ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, body_.data(), body_.size(), &out, &size);
        // Zopfli allocates its output with malloc, hence free. It is owned before the check below,
        // so the throw cannot leak it.
        const std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
        if (!out || size < 2)
            throw std::bad_alloc();
        // Swapping with an empty vector gives the body's memory back before the write; clear()
        // would keep it.
        std::vector<unsigned char>().swap(body_);
        writeAll(destination_, out, size);
    }

    void finishWithLibdeflate()
    {
        using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;
        const Compressor compressor(libdeflate_alloc_compressor(encoder_.level), &libdeflate_free_compressor);
        if (!compressor)
            throw std::bad_alloc();
        const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), body_.size());
        const auto out = std::make_unique_for_overwrite<unsigned char[]>(bound);
        const size_t size = libdeflate_zlib_compress(compressor.get(), body_.data(), body_.size(), out.get(), bound);
        // libdeflate answers 0 when the output does not fit. The test for 2 also ensures that the
        // header byte changed below exists.
        if (size < 2)
            raiseFault(PlatformFault::Compression, {"libdeflate found no room"});
        // libdeflate records its own level in the header; this puts the requested one there. Level
        // 5 runs libdeflate at 6 but is recorded as 5, giving 0x5e. The checksum at the end covers
        // only the uncompressed body, so it stays valid.
        out[1] = zlibFlags(recordedLevel_);
        std::vector<unsigned char>().swap(body_);
        writeAll(destination_, out.get(), std::size_t(size));
    }

    TStream& destination_;
    XYZBodyWriter::EncoderChoice encoder_;
    int recordedLevel_;
    std::vector<unsigned char> body_;
};

} // namespace

XYZBodyWriter::XYZBodyWriter(TStream& destination, int level, std::size_t bodyBytes)
{
    const XYZBodyWriter::EncoderChoice choice = encoderFor(level);
    switch (choice.encoder) {
    case XYZBodyWriter::Encoder::Stored:
        sink_ = std::make_unique<StoredSink>(destination);
        break;
    case XYZBodyWriter::Encoder::Zlib:
        sink_ = std::make_unique<ZlibSink>(destination, choice.level);
        break;
    case XYZBodyWriter::Encoder::Libdeflate:
    case XYZBodyWriter::Encoder::Zopfli:
        // The requested level goes along beside the choice because the table may have changed it;
        // bodyBytes matters to this sink alone.
        sink_ = std::make_unique<WholeSink>(destination, choice, level < 0 ? 6 : level, bodyBytes);
        break;
    }
}

XYZBodyWriter::~XYZBodyWriter() = default;

void XYZBodyWriter::write(const unsigned char* bytes, std::size_t count)
{
    sink_->write(bytes, count);
}

void XYZBodyWriter::finish()
{
    sink_->finish();
}
