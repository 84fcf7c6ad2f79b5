/*
 * Implements an owning and a non-owning memory stream over the same helpers, which take the bytes
 * and the position from the caller. A position may lie past the end but not below zero: reads
 * there give nothing, and a write to the owning stream fills the gap.
 */
#include "base/memorystream.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies what there is of count bytes at position into buffer and answers how many.
std::int64_t readAt(std::span<const unsigned char> bytes, std::int64_t& position, void* buffer, std::int64_t count)
{
    // With 10 bytes, position 8 and count 5, this gives 2; a position past the end or a negative
    // count gives 0.
    const std::int64_t available = std::max<std::int64_t>(0, std::int64_t(bytes.size()) - position);
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, std::size_t(n));
    position += n;
    return n;
}

std::int64_t seekIn(std::int64_t size, std::int64_t& position, std::int64_t offset, TStream::Origin origin)
{
    const std::int64_t base = origin == TStream::Origin::Begin     ? 0
                              : origin == TStream::Origin::Current ? position
                                                                   : size;
    // Only the lower bound is enforced. From the end of 10 bytes, offset -4 gives 6 and offset 3
    // gives 13.
    position = std::max<std::int64_t>(0, base + offset);
    return position;
}

std::span<const unsigned char> restOf(std::span<const unsigned char> bytes, std::int64_t position)
{
    // subspan needs an offset within the span, so a position past the end is cut to the size and
    // gives an empty rest.
    return bytes.subspan(std::min(bytes.size(), std::size_t(position)));
}

} // namespace

std::int64_t TMemoryStream::read(void* buffer, std::int64_t count)
{
    return readAt(bytes_, position_, buffer, count);
}

std::int64_t TMemoryStream::write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    const std::int64_t end = position_ + count;
    // resize zeroes the new bytes: writing 2 bytes at position 6 of a 4-byte stream leaves bytes 4
    // and 5 zero. It may also move the storage, which ends earlier heldRest() spans.
    if (end > std::int64_t(bytes_.size()))
        bytes_.resize(std::size_t(end));
    std::memcpy(bytes_.data() + position_, buffer, std::size_t(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::seek(std::int64_t offset, Origin origin)
{
    return seekIn(size(), position_, offset, origin);
}

std::span<const unsigned char> TMemoryStream::heldRest()
{
    return restOf(bytes_, position_);
}

std::int64_t TSpanStream::read(void* buffer, std::int64_t count)
{
    return readAt(bytes_, position_, buffer, count);
}

std::int64_t TSpanStream::seek(std::int64_t offset, Origin origin)
{
    return seekIn(size(), position_, offset, origin);
}

std::span<const unsigned char> TSpanStream::heldRest()
{
    return restOf(bytes_, position_);
}
