/*
 * Decodes a PNG at load and keeps only its pixels and transparency kind. Drawing uses those
 * pixels, and saving encodes them anew, so the bytes written can differ from the bytes read.
 */
#include "kinds/pngobject.h"

#include "base/platformfaults.h"
#include "base/stream.h"
#include "formats/png/pngcodec.h"
#include "imaging/qtraster.h"
#include "imaging/rasterdraw.h"


VISTREL_DEFINE_GRAPHIC_CLASS(TPNGObject, TGraphic)

TPNGObject::TPNGObject() = default;
TPNGObject::~TPNGObject() = default;

void TPNGObject::loadFromStream(TStream& stream)
{
    RasterImage read = PngCodec.read(stream, CodecForm::Colours);
    // Copied first, because the next line moves read away.
    transparency_ = read.transparency;
    image_ = QtRaster::toQImage(std::move(read));
    changed();
}

void TPNGObject::saveToStream(TStream& stream) const
{
    PngCodec.write(stream, QtRaster::view(image_), {});
}

void TPNGObject::draw(QPainter& painter, const QRect& rect)
{
    RasterDraw::drawNearest(painter, rect, image_);
}
