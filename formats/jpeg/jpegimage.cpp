/*
 * Keeps a JPEG as its undecoded file bytes: loading reads only the size, bitmap() decodes on first
 * need and keeps the result, and saving writes the same bytes back.
 */
#include "formats/jpeg/jpegimage.h"

#include "imaging/imagelimits.h"
#include "pixels/rasterdraw.h"
#include "platform/stream.h"

#include <QPainter>

VISTREL_DEFINE_GRAPHIC_CLASS(TJPEGImage, TGraphic)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::loadFromStream(TStream& stream)
{
    QByteArray data = ImageLimits::readRest(stream);
    // The size is refused here already: the views take it at once and allocate by it.
    const QSize size = JpegFile::readSize(data);
    // Members change only once readSize has returned, so a load that raises there keeps the
    // previous picture.
    data_ = std::move(data);
    width_ = size.width();
    height_ = size.height();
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
    // Set before decoding, so a decode that raises is not tried again until the next load.
    decodeTried_ = true;
    bitmap_ = JpegFile::decode(data_, QSize(width_, height_));
    return bitmap_;
}

void TJPEGImage::draw(QPainter& painter, const QRect& rect)
{
    RasterDraw::drawNearest(painter, rect, bitmap());
}
