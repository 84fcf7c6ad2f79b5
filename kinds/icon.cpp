/*
 * Keeps an icon in two forms filled by one load: the raw bytes of the stream's rest and the image
 * decoded from them. Drawing and the size queries use the image, while saving writes the raw bytes
 * back without encoding anything.
 */
#include "kinds/icon.h"

#include "base/memorystream.h"
#include "formats/ico/icocodec.h"
#include "imaging/qtraster.h"
#include "raster/imagelimits.h"

#include <QPainter>

VISTREL_DEFINE_GRAPHIC_CLASS(TIcon, TGraphic)

TIcon::TIcon()
{
    setTransparent(true);
}

TIcon::~TIcon() = default;

int TIcon::width() const { return image_.width(); }
int TIcon::height() const { return image_.height(); }

void TIcon::loadFromStream(TStream& stream)
{
    ByteBuffer data = ImageLimits::readRest(stream);
    TSpanStream file(data.view());
    QImage image = QtRaster::toQImage(IcoCodec.read(file, CodecForm::Colours));
    // Both members are replaced only after decoding has returned, so a load that throws leaves
    // them as they were.
    data_ = std::move(data);
    image_ = std::move(image);
    changed();
}

void TIcon::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.data.get(), std::int64_t(data_.size));
}

void TIcon::draw(QPainter& painter, const QRect& rect)
{
    if (!image_.isNull())
        painter.drawImage(rect.topLeft(), image_);
}
