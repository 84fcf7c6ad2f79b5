/*
 * Adapts BMP reading and writing to the codec interface; the reader carries palette and bit depth
 * along in the image, and the writer chooses the stored form from them.
 */
#include "formats/bmp/bmpcodec.h"

#include "base/stream.h"
#include "formats/bmp/bmpformat.h"
#include "formats/bmp/bmpwriter.h"

namespace {

constexpr const char* Extensions[] = {"bmp"};

bool signature(std::span<const unsigned char> head)
{
    return head.size() >= std::size_t(BmpFormat::FileHeaderBytes) && head[0] == 'B' && head[1] == 'M';
}

RasterImage read(TStream& stream, CodecForm form)
{
    BmpFormat::Options options;
    // Only the Stored form asks for indices; in other forms even palette pixels arrive as colours.
    options.indices = form == CodecForm::Stored;
    options.alpha = true;
    BmpFormat::Bitmap bitmap = BmpFormat::read(stream, options);
    RasterImage image = std::move(bitmap.image);
    image.bitsPerPixel = bitmap.bitCount;
    image.palette = std::move(bitmap.palette);
    // Judged by the finished layout, not the request: a header without an alpha mask, or alpha
    // that is 0 throughout, has already given Rgb32.
    image.transparency = image.layout() == PixelLayout::Argb32 ? Transparency::Alpha : Transparency::None;
    return image;
}

void write(TStream& stream, const RasterImage& image, const CodecWriteSettings&)
{
    const std::vector<unsigned char> bytes = BmpWriter::write(image, image.palette, image.bitsPerPixel == 1);
    stream.writeBuffer(bytes.data(), std::int64_t(bytes.size()));
}

} // namespace

constinit const Codec BmpCodec{"BMP", Extensions, signature, nullptr, read, write};
