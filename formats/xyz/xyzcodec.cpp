#include "formats/xyz/xyzcodec.h"

#include "formats/xyz/xyzbodywriter.h"
#include "formats/xyz/xyzreader.h"
#include "formats/xyz/xyzwriter.h"
#include "platform/memorystream.h"

#include <algorithm>

namespace {

constexpr const char* Extensions[] = {"xyz"};

bool signature(QByteArrayView head)
{
    return head.startsWith(QByteArrayView(XYZReader::Magic, sizeof XYZReader::Magic));
}

QSize headerSize(QByteArrayView head)
{
    TMemoryStream header(head.first(std::min<qsizetype>(head.size(), 8)).toByteArray());
    return XYZReader::readHeader(header);
}

CodecImage read(TStream& stream, CodecForm form)
{
    XYZReader::Decoded decoded =
        XYZReader::read(stream, form == CodecForm::Stored ? XYZReader::Pixels::Indices : XYZReader::Pixels::Colours);
    CodecImage image;
    image.size = QSize(decoded.width, decoded.height);
    image.pixels = std::move(decoded.image);
    image.palette = std::move(decoded.palette);
    image.bitsPerPixel = 8;
    return image;
}

void write(TStream& stream, const CodecImage& image, const CodecWriteSettings& settings)
{
    if (image.pixels.isNull() || image.pixels.format() == QImage::Format_Indexed8) {
        const QList<QRgb> palette = image.pixels.isNull() ? image.palette : image.pixels.colorTable();
        XYZWriter::writeIndexed(stream, image.size, image.pixels, palette, settings.level);
        return;
    }
    XYZWriter::write(stream, image.size, image.pixels.convertToFormat(QImage::Format_RGB32), image.palette,
                     settings.level);
}

} // namespace

constinit const Codec XyzCodec{"XYZ", Extensions, signature, headerSize, read, write, XYZBodyWriter::MaxLevel,
                                XYZBodyWriter::ZopfliLevel};
