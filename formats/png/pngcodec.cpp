/*
 * Adapts the PNG signature test, reader and writer to the function pointers of one constant codec
 * record, through which alone they are reached; no state is kept between calls.
 */
#include "formats/png/pngcodec.h"

#include "base/stream.h"
#include "formats/png/pngchunks.h"
#include "formats/png/pngerrors.h"
#include "formats/png/pngformat.h"
#include "formats/png/pngwriter.h"

#include <algorithm>

namespace {

constexpr const char* Extensions[] = {"png"};

bool signature(std::span<const unsigned char> head)
{
    // The size test must come first: std::equal reads eight bytes of head without checking where
    // it ends.
    return head.size() >= PngChunks::Signature.size()
           && std::equal(PngChunks::Signature.begin(), PngChunks::Signature.end(), head.begin());
}

RasterImage read(TStream& stream, CodecForm form)
{
    return PngFormat::read(stream, form);
}

void write(TStream& stream, const RasterImage& image, const CodecWriteSettings&)
{
    if (!image.hasPixels())
        raiseFault(PngWriteFault::EmptyImage, {image.width(), image.height()});
    // The whole file is encoded in memory before the first write, so a refused picture leaves the
    // stream untouched.
    const std::optional<std::vector<unsigned char>> encoded = PngWriter::encode(image);
    if (!encoded)
        raiseFault(PngWriteFault::EncodeFailed);
    stream.writeBuffer(encoded->data(), std::int64_t(encoded->size()));
}

} // namespace

constinit const Codec PngCodec{"PNG", Extensions, signature, nullptr, read, write};
