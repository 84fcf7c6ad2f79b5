/*
 * Splits JPEG loading into a cheap and a costly step. loadFromStream keeps the bytes and reads
 * only the size; bitmap() decodes on first use, and draw() goes through it. Saving writes the kept
 * bytes, so it neither needs nor triggers a decode.
 */
#include "kinds/jpegimage.h"

#include "base/stream.h"
#include "imaging/qtraster.h"
#include "imaging/rasterdraw.h"
#include "raster/imagelimits.h"

#include <QPainter>

VISTREL_DEFINE_GRAPHIC_CLASS(TJPEGImage, TGraphic)

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::loadFromStream(TStream& stream)
{
    ByteBuffer data = ImageLimits::readRest(stream);
    // The size is refused here already: the views take it at once and allocate by it.
    const ImageSides size = JpegFile::readSize(data.view());
    data_ = std::move(data);
    width_ = size.width;
    height_ = size.height;
    bitmap_ = QImage();
    decodeTried_ = false;
    changed();
}

void TJPEGImage::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.data.get(), std::int64_t(data_.size));
}

const QImage& TJPEGImage::bitmap()
{
    if (decodeTried_ || data_.size == 0)
        return bitmap_;
    // Set before decoding: if decode throws, later calls return the null bitmap_ instead of
    // decoding and throwing again.
    decodeTried_ = true;
    bitmap_ = QtRaster::toQImage(JpegFile::decode(data_.view(), {width_, height_}));
    return bitmap_;
}

void TJPEGImage::draw(QPainter& painter, const QRect& rect)
{
    RasterDraw::drawNearest(painter, rect, bitmap());
}
