#include "formats/ico/icocodec.h"

#include "formats/ico/icoformat.h"
#include "imaging/imagelimits.h"
#include "pixels/bytefields.h"

namespace {

constexpr const char* Extensions[] = {"ico"};

// ICONDIR: reserved 0, type 1 (an icon, not a cursor), at least one image.
bool signature(QByteArrayView head)
{
    const auto* bytes = reinterpret_cast<const uchar*>(head.data());
    return head.size() >= 6 && ByteFields::u16(bytes) == 0 && ByteFields::u16(bytes + 2) == 1
           && ByteFields::u16(bytes + 4) > 0;
}

CodecImage read(TStream& stream, CodecForm)
{
    CodecImage image;
    image.pixels = IcoFormat::read(ImageLimits::readRest(stream));
    image.size = image.pixels.size();
    image.transparency = CodecTransparency::Alpha;
    image.bitsPerPixel = 32;
    return image;
}

} // namespace

constinit const Codec IcoCodec{"ICO", Extensions, signature, nullptr, read, nullptr};
