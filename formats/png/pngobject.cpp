/*
 * Holds a PNG picture as an image with its transparency: loading goes through the codec, saving
 * through Qt's own PNG writer, and drawing uses the image alone.
 */
#include "formats/png/pngobject.h"

#include "formats/png/pngcodec.h"
#include "pixels/rasterdraw.h"
#include "platform/platformfaults.h"
#include "platform/stream.h"

#include <QBuffer>

VISTREL_DEFINE_GRAPHIC_CLASS(TPNGObject, TGraphic)

TPNGObject::TPNGObject() = default;
TPNGObject::~TPNGObject() = default;

void TPNGObject::loadFromStream(TStream& stream)
{
    // Read into a local first, so a codec that raises leaves the old picture in place.
    CodecImage read = PngCodec.read(stream, CodecForm::Colours);
    image_ = std::move(read.pixels);
    transparency_ = read.transparency;
    changed();
}

void TPNGObject::saveToStream(TStream& stream) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image_.save(&buffer, "PNG"))
        raiseFault(PlatformFault::Write);
    stream.writeBuffer(buffer.data().constData(), buffer.data().size());
}

void TPNGObject::draw(QPainter& painter, const QRect& rect)
{
    RasterDraw::drawNearest(painter, rect, image_);
}
