/*
 * Plugs IcoFormat into the codec interface, handing it the whole rest of the stream because
 * directory offsets count from the start of the file.
 */
#include "formats/ico/icocodec.h"

#include "formats/ico/icoformat.h"
#include "raster/bytefields.h"
#include "raster/imagelimits.h"

namespace {

constexpr const char* Extensions[] = {"ico"};

// ICONDIR: reserved 0, type 1 (an icon, not a cursor), at least one image.
bool signature(std::span<const unsigned char> head)
{
    // Narrower than IcoFormat::read(), which also takes type 0.
    return head.size() >= 6 && ByteFields::u16(head.data()) == 0 && ByteFields::u16(head.data() + 2) == 1
           && ByteFields::u16(head.data() + 4) > 0;
}

RasterImage read(TStream& stream, CodecForm)
{
    RasterImage image = IcoFormat::read(ImageLimits::readRest(stream).view());
    image.transparency = Transparency::Alpha;
    image.bitsPerPixel = 32;
    return image;
}

} // namespace

constinit const Codec IcoCodec{"ICO", Extensions, signature, nullptr, read, nullptr};
