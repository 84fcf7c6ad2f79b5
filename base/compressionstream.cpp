/*
 * Deflates written bytes through one fixed output buffer into a destination stream. write() feeds
 * zlib and calls writeOut() whenever the buffer is full, so compressed bytes may wait in zlib or
 * the buffer between calls. finish() drains both, and the destructor calls it if nobody else has.
 */
#include "base/compressionstream.h"

#include "base/platformfaults.h"
#include "base/stream.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <climits>

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case TCompressionLevel::None: return Z_NO_COMPRESSION;
    case TCompressionLevel::Fastest: return Z_BEST_SPEED;
    case TCompressionLevel::Default: return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::Max: return Z_BEST_COMPRESSION;
    }
    return Z_NO_COMPRESSION;
}

namespace {

constexpr int WindowBits = 15;
constexpr int MemoryLevel = 8;

// zlib's words for a failure: its message where it gave one, else the text of its code.
std::string zlibWords(const z_stream& zlib, int code)
{
    return zlib.msg ? zlib.msg : zError(code);
}

} // namespace

TCompressionStream::TCompressionStream(TStream& destination, int zlibLevel)
    : destination_(destination), zlib_(std::make_unique<z_stream>()),
      buffer_(std::make_unique<unsigned char[]>(BufferBytes))
{
    const int result = deflateInit2(zlib_.get(), zlibLevel, Z_DEFLATED, WindowBits, MemoryLevel, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        raiseFault(PlatformFault::Compression, {zlibWords(*zlib_, result)});
    zlib_->next_out = buffer_.get();
    zlib_->avail_out = uInt(BufferBytes);
}

TCompressionStream::~TCompressionStream()
{
    if (!finished_) {
        try {
            finish();
        } catch (...) {
            // A failure is already on its way out; the destination keeps what reached it.
        }
    }
    deflateEnd(zlib_.get());
}

void TCompressionStream::writeOut()
{
    // avail_out counts free bytes: 65000 free of 65536 leave 536 to write.
    const std::int64_t pending = BufferBytes - zlib_->avail_out;
    // The buffer is made free again before the write, so the destructor can still finish the
    // stream when the destination raises.
    zlib_->next_out = buffer_.get();
    zlib_->avail_out = uInt(BufferBytes);
    if (pending > 0 && destination_.write(buffer_.get(), pending) != pending)
        raiseFault(PlatformFault::Write);
}

int TCompressionStream::deflateStep(int flush)
{
    const int result = deflate(zlib_.get(), flush);
    // Z_BUF_ERROR only says that this call could make no progress; the stream stays usable.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        raiseFault(PlatformFault::Compression, {zlibWords(*zlib_, result)});
    return result;
}

std::int64_t TCompressionStream::write(const void* buffer, std::int64_t count)
{
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::int64_t taken = 0;
    while (taken < count) {
        // avail_in is an unsigned int: where that has 32 bits, 5000000000 bytes go in as pieces of
        // 4294967295 and 705032705.
        const uInt piece = uInt(std::min<std::int64_t>(count - taken, UINT_MAX));
        zlib_->next_in = const_cast<unsigned char*>(in + taken);
        zlib_->avail_in = piece;
        while (zlib_->avail_in > 0) {
            deflateStep(Z_NO_FLUSH);
            if (zlib_->avail_out == 0)
                writeOut();
        }
        taken += piece;
    }
    return count;
}

void TCompressionStream::finish()
{
    // Set before the steps that can raise, so that the destructor does not try a second time.
    finished_ = true;
    zlib_->next_in = nullptr;
    zlib_->avail_in = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // One call may not have room for all that is pending, so Z_FINISH is repeated with an
        // emptied buffer until zlib reports the end.
        result = deflateStep(Z_FINISH);
        writeOut();
    }
}
