/*
 * Holds an icon as both its file bytes and its decoded picture: loading fills the two together,
 * saving writes the bytes back unchanged, and drawing uses the picture at its own size.
 */
#include "formats/ico/icon.h"

#include "formats/ico/icocodec.h"
#include "imaging/imagelimits.h"
#include "platform/memorystream.h"
#include "platform/stream.h"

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
    QByteArray data = ImageLimits::readRest(stream);
    TMemoryStream file(data);
    // Decoding precedes both assignments, so a failed load keeps the old icon.
    QImage image = IcoCodec.read(file, CodecForm::Colours).pixels;
    data_ = std::move(data);
    image_ = std::move(image);
    changed();
}

void TIcon::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.constData(), data_.size());
}

void TIcon::draw(QPainter& painter, const QRect& rect)
{
    if (!image_.isNull())
        painter.drawImage(rect.topLeft(), image_);
}
