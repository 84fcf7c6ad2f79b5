#include "formats/jpeg/jpegimage.h"

#include "formats/jpeg/jpegcodec.h"
#include "imaging/imagelimits.h"
#include "imaging/rasterdraw.h"
#include "platform/failuretable.h"
#include "platform/stream.h"

#include <QPainter>

namespace {

constexpr FailureEntry JpegFailure = {"JPEG-Fehler #%d", &raiseFailure<EJPEG>};

[[noreturn]] void raiseJpegError(int code)
{
    raiseEntry(JpegFailure, {QString::number(code)});
}

const unsigned char* jpegBytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

VISTREL_DEFINE_GRAPHIC_CLASS(TJPEGImage, TGraphic)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::loadFromStream(TStream& stream)
{
    QByteArray data = ImageLimits::readRest(stream);
    JpegCodec::Header header;
    if (!data.isEmpty()) {
        const int code = JpegCodec::readHeader(jpegBytes(data), static_cast<unsigned long>(data.size()), &header);
        if (code != 0)
            raiseJpegError(code);
        // The size is refused here already: the views take it at once and allocate by it.
        ImageLimits::checkPixels(header.width, header.height);
    }
    data_ = std::move(data);
    width_ = header.width;
    height_ = header.height;
    bitmap_ = QImage();
    decodeTried_ = false;
    changed();
}

void TJPEGImage::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.constData(), data_.size());
}

const QImage& TJPEGImage::bitmap()
{
    if (decodeTried_ || data_.isEmpty())
        return bitmap_;
    decodeTried_ = true;
    QImage image = ImageLimits::allocate(width_, height_, QImage::Format_RGB32);
    const int code = JpegCodec::decode(jpegBytes(data_), static_cast<unsigned long>(data_.size()), image.bits(),
                                       long(image.bytesPerLine()), width_, height_);
    if (code != 0)
        raiseJpegError(code);
    bitmap_ = std::move(image);
    return bitmap_;
}

void TJPEGImage::draw(QPainter& painter, const QRect& rect)
{
    RasterDraw::drawNearest(painter, rect, bitmap());
}
