#include "formats/png/pngcodec.h"

#include "formats/png/pngchunks.h"
#include "formats/png/pngencoder.h"
#include "formats/png/pngerrors.h"
#include "formats/png/pngformat.h"
#include "platform/stream.h"

#include <algorithm>

namespace {

constexpr const char* Extensions[] = {"png"};

bool signature(QByteArrayView head)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
    return head.size() >= qsizetype(PngChunks::Signature.size())
           && std::equal(PngChunks::Signature.begin(), PngChunks::Signature.end(), bytes);
}

CodecImage read(TStream& stream, CodecForm form)
{
    return PngFormat::read(stream, form);
}

void write(TStream& stream, const CodecImage& image, const CodecWriteSettings&)
{
    if (image.pixels.isNull())
        raiseFault(PngWriteFault::EmptyImage,
                   {QString::number(image.size.width()), QString::number(image.size.height())});
    const std::optional<QByteArray> encoded = PngEncoder::encode(image.pixels);
    if (!encoded)
        raiseFault(PngWriteFault::EncodeFailed);
    stream.writeBuffer(encoded->constData(), encoded->size());
}

} // namespace

constinit const Codec PngCodec{"PNG", Extensions, signature, nullptr, read, write};
