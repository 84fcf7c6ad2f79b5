#include "imagelimits.h"

#include "exceptions.h"
#include "platformtext.h"
#include "stream.h"

namespace ImageLimits {

void checkPixels(qint64 width, qint64 height)
{
    if (width < 0 || height < 0 || (width > 0 && height > MaxPixels / width))
        throw EOutOfResources(PlatformText::OutOfResources);
}

QByteArray readRest(TStream& stream)
{
    const qint64 count = stream.remaining();
    if (count > MaxFileBytes)
        throw EOutOfResources(PlatformText::OutOfResources);
    QByteArray bytes;
    if (count > 0) {
        bytes.resize(count);
        stream.readBuffer(bytes.data(), count);
    }
    return bytes;
}

} // namespace ImageLimits
