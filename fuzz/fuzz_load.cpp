// Feeds arbitrary bytes to every image kind's reader (and decodes a JPEG's pixels, as its first
// drawing would). The first byte picks the kind; fuzz/make-seeds.py writes seeds so prefixed.
// Any failure must be one of ours; a crash, a sanitizer report, a hang or a runaway allocation
// is a fault.

#include "bitmap.h"
#include "exceptions.h"
#include "icon.h"
#include "jpegimage.h"
#include "memorystream.h"
#include "metafile.h"
#include "pngobject.h"
#include "xyzimage.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<TGraphic> makeKind(std::uint8_t selector)
{
    switch (selector % 6) {
    case 0: return std::make_unique<TBitmap>();
    case 1: return std::make_unique<TIcon>();
    case 2: return std::make_unique<TJPEGImage>();
    case 3: return std::make_unique<TPNGObject>();
    case 4: return std::make_unique<TMetafile>();
    default: return std::make_unique<TXYZImage>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::unique_ptr<TGraphic> graphic = makeKind(data[0]);
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    try {
        graphic->loadFromStream(stream);
        if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic.get()))
            jpeg->bitmap();
    } catch (const Exception&) {
    }
    return 0;
}
