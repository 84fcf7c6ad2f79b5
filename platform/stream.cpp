/*
 * Builds sizes and all-or-nothing transfers on the virtual read, write and seek.
 */
#include "platform/stream.h"

#include "platform/exceptions.h"
#include "platform/platformfaults.h"

TStream::~TStream() = default;

qint64 TStream::size()
{
    // Finding the end moves the position, so it is saved first and restored before returning.
    const qint64 here = position();
    const qint64 end = seek(0, Origin::End);
    seek(here, Origin::Begin);
    return end;
}

void TStream::readBuffer(void* buffer, qint64 count)
{
    if (count != 0 && read(buffer, count) != count)
        raiseFault(PlatformFault::Read);
}

void TStream::writeBuffer(const void* buffer, qint64 count)
{
    if (count != 0 && write(buffer, count) != count)
        raiseFault(PlatformFault::Write);
}
