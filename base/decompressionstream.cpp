/*
 * Inflates one zlib stream from a source that it reads in chunks. read() delivers data and fetches
 * a chunk only when the last one is used up; ended_ stops it at the stream's end. The two checking
 * methods look at what follows the data already read, one within the fetched chunk, the other in a
 * new one. What they inflate is dropped, so a later read() does not see it.
 */
#include "base/decompressionstream.h"

#include "base/platformfaults.h"
#include "base/stream.h"

#include <zlib.h>

#include <algorithm>
#include <string>
#include <climits>

namespace {

// zlib's words for a failure: its message where it gave one, else the text of its code.
std::string zlibWords(const z_stream& zlib, int code)
{
    return zlib.msg ? zlib.msg : zError(code);
}

} // namespace

TDecompressionStream::TDecompressionStream(TStream& source)
    : source_(source), zlib_(std::make_unique<z_stream>()), chunk_(std::make_unique<unsigned char[]>(ChunkBytes))
{
    const int result = inflateInit(zlib_.get());
    if (result != Z_OK)
        raiseFault(PlatformFault::Decompression, {zlibWords(*zlib_, result)});
}

TDecompressionStream::~TDecompressionStream()
{
    // Chunks can reach past the stream's end: with 300 bytes left over, the source goes back 300,
    // to just behind the last byte inflated.
    if (zlib_->avail_in > 0)
        source_.seek(-std::int64_t(zlib_->avail_in), TStream::Origin::Current);
    inflateEnd(zlib_.get());
}

bool TDecompressionStream::inputUsedUp() const
{
    // Also true before the first fetch(), as the zlib state starts zeroed.
    return zlib_->avail_in == 0;
}

bool TDecompressionStream::fetch()
{
    const std::int64_t got = source_.read(chunk_.get(), ChunkBytes);
    if (got <= 0)
        return false;
    zlib_->next_in = chunk_.get();
    zlib_->avail_in = uInt(got);
    return true;
}

void TDecompressionStream::inflateStep()
{
    const int result = inflate(zlib_.get(), Z_NO_FLUSH);
    if (result == Z_STREAM_END)
        ended_ = true;
    else if (result != Z_OK)
        raiseFault(PlatformFault::Inflate, {zlibWords(*zlib_, result)});
}

std::int64_t TDecompressionStream::read(void* buffer, std::int64_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::int64_t delivered = 0;
    while (delivered < count && !ended_) {
        // A source that runs out early is no fault here: the caller gets a count smaller than
        // asked.
        if (zlib_->avail_in == 0 && !fetch())
            break;
        const uInt room = uInt(std::min<std::int64_t>(count - delivered, UINT_MAX));
        zlib_->next_out = out + delivered;
        zlib_->avail_out = room;
        inflateStep();
        delivered += room - zlib_->avail_out;
    }
    return delivered;
}

TDecompressionStream::Rest TDecompressionStream::discardFetchedRest(std::int64_t limit)
{
    unsigned char scratch[4096];
    std::int64_t discarded = 0;
    while (!ended_) {
        // Tested between steps of up to 4096 bytes: with a limit of 5000, full steps give 4096,
        // then 8192, and the third round stops.
        if (discarded > limit)
            return Rest::BeyondLimit;
        zlib_->next_out = scratch;
        zlib_->avail_out = sizeof scratch;
        // Called directly because inflateStep() would raise on Z_BUF_ERROR, which is an expected
        // answer here.
        const int result = inflate(zlib_.get(), Z_NO_FLUSH);
        // With room for data, no progress means the input is used up.
        if (result == Z_BUF_ERROR)
            return discarded > 0 ? Rest::DataCutOff : Rest::CutOff;
        if (result == Z_STREAM_END)
            ended_ = true;
        else if (result != Z_OK)
            raiseFault(PlatformFault::Inflate, {zlibWords(*zlib_, result)});
        discarded += std::int64_t(sizeof scratch - zlib_->avail_out);
    }
    return discarded > limit ? Rest::BeyondLimit : Rest::Ended;
}

bool TDecompressionStream::fetchAndVerifyEnd()
{
    if (ended_ || zlib_->avail_in != 0 || !fetch())
        return false;
    // One byte of room: a stream that ends here needs none, one that goes on shows itself by it.
    unsigned char surplus = 0;
    zlib_->next_out = &surplus;
    zlib_->avail_out = 1;
    inflateStep();
    // A stream that ends after one more byte leaves avail_out at 0 and so answers false.
    return ended_ && zlib_->avail_out == 1;
}
