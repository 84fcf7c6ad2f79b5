/*
 * Keeps one position over a byte array, shared by reading, writing and seeking. Reads stop at the
 * end of the bytes, while writes extend them.
 */
#include "platform/memorystream.h"

#include <algorithm>
#include <cstring>

qint64 TMemoryStream::read(void* buffer, qint64 count)
{
    // seek() may leave the position beyond the end, which would make the difference negative; such
    // a read returns 0.
    const qint64 available = std::max<qint64>(0, bytes_.size() - position_);
    const qint64 n = std::clamp<qint64>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, bytes_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

qint64 TMemoryStream::write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = position_ + count;
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

qint64 TMemoryStream::seek(qint64 offset, Origin origin)
{
    const qint64 base = origin == Origin::Begin ? 0 : origin == Origin::Current ? position_ : bytes_.size();
    position_ = std::max<qint64>(0, base + offset);
    return position_;
}
