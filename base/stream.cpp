/*
 * Builds the size query and the full-count transfers on the virtual seek, read and write of the
 * derived streams.
 */
#include "base/stream.h"

#include "base/platformfaults.h"

TStream::~TStream() = default;

std::int64_t TStream::size()
{
    // The position is saved first because finding the end moves it.
    const std::int64_t here = position();
    const std::int64_t end = seek(0, Origin::End);
    seek(here, Origin::Begin);
    return end;
}

void TStream::readBuffer(void* buffer, std::int64_t count)
{
    if (count != 0 && read(buffer, count) != count)
        raiseFault(PlatformFault::Read);
}

void TStream::writeBuffer(const void* buffer, std::int64_t count)
{
    if (count != 0 && write(buffer, count) != count)
        raiseFault(PlatformFault::Write);
}
