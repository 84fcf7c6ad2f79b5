/*
 * Refills the reader's buffer one piece at a time and moves it to a new window of the stream.
 */
#include "formats/png/pngbytesource.h"

#include "base/stream.h"

PngByteSource::PngByteSource(TStream& stream)
    : stream_(stream), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(PieceBytes))
{
}

PngByteSource::~PngByteSource() = default;

void PngByteSource::seek(std::int64_t position, std::uint64_t windowBytes)
{
    stream_.seek(position, TStream::Origin::Begin);
    next_ = 0;
    end_ = 0;
    windowLeft_ = windowBytes;
}

bool PngByteSource::refill()
{
    const std::int64_t wanted = std::int64_t(std::min<std::uint64_t>(windowLeft_, PieceBytes));
    const std::int64_t got = wanted > 0 ? stream_.read(buffer_.get(), wanted) : 0;
    next_ = 0;
    end_ = got > 0 ? std::size_t(got) : 0;
    // Only a window set by seek() shrinks, by what really came: one of 100000 bytes gives 65536,
    // then 34464, then nothing.
    if (windowLeft_ != Unbounded)
        windowLeft_ -= end_;
    return end_ > 0;
}
