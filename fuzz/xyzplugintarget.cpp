// A libFuzzer target for the XYZ image plugin's read path: each input goes through the handler
// as Qt drives it (canRead, the Size and ImageFormat options, read) once on a random-access
// buffer and once on a sequential device, under an allocation limit of 32 MiB. A failure must be
// a false answer; a crash, a sanitizer report, a hang or a runaway allocation is a fault.

#include "qtplugin/xyzhandler.h"
#include "tests/sequentialbuffer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

void readThrough(QIODevice& device)
{
    XYZHandler handler;
    handler.setDevice(&device);
    if (!handler.canRead())
        handler.setFormat("xyz");
    (void)handler.option(QImageIOHandler::Size);
    (void)handler.option(QImageIOHandler::ImageFormat);
    QImage image;
    if (handler.read(&image) && (image.format() != QImage::Format_Indexed8 || image.colorCount() != 256))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("vistrel.xyz.warning=false"));
        QImageReader::setAllocationLimit(32);
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    readThrough(buffer);
    SequentialBuffer sequential(bytes);
    readThrough(sequential);
    return 0;
}
