#include "formats/bmp/bmpcodec.h"

#include "formats/bmp/bmpformat.h"
#include "formats/bmp/bmpwriter.h"
#include "platform/stream.h"

namespace {

constexpr const char* Extensions[] = {"bmp"};

bool signature(QByteArrayView head)
{
    return head.size() >= BmpFormat::FileHeaderBytes && head.startsWith("BM");
}

CodecImage read(TStream& stream, CodecForm form)
{
    BmpFormat::Options options;
    options.indices = form == CodecForm::Stored;
    options.alpha = true;
    BmpFormat::Bitmap bitmap = BmpFormat::read(stream, options);
    CodecImage image;
    image.size = bitmap.image.size();
    image.bitsPerPixel = bitmap.bitCount;
    image.palette = std::move(bitmap.palette);
    image.transparency =
        bitmap.image.format() == QImage::Format_ARGB32 ? CodecTransparency::Alpha : CodecTransparency::None;
    image.pixels = std::move(bitmap.image);
    return image;
}

void write(TStream& stream, const CodecImage& image, const CodecWriteSettings&)
{
    const bool indexed = image.pixels.format() == QImage::Format_Indexed8;
    const QList<QRgb> palette = indexed ? image.pixels.colorTable() : image.palette;
    const QByteArray bytes = BmpWriter::write(image.pixels, palette, image.bitsPerPixel == 1);
    stream.writeBuffer(bytes.constData(), bytes.size());
}

} // namespace

constinit const Codec BmpCodec{"BMP", Extensions, signature, nullptr, read, write};
