#include "formats/metafile/metafile.h"

#include "formats/metafile/emfreader.h"
#include "formats/metafile/player/emfplayer.h"
#include "formats/metafile/player/wmfplayer.h"
#include "formats/metafile/wmfreader.h"
#include "imaging/imagelimits.h"
#include "imaging/imagingfaults.h"
#include "platform/stream.h"

#include <QPainter>

#include <cstdlib>

// The layouts of the two kinds are described beside their readers (emfreader.h, wmfreader.h).
//
// The frame size in pixels is taken at 96 pixels per inch, rounded to the nearest pixel: an EMF
// frame of d hundredths of a millimetre is d x 96 / 2540 pixels, a WMF box of d units is
// d x 96 / units per inch pixels, d being the difference of the two edges whatever their order.
// An EMF whose frame is empty on an axis takes the bounds there, in pixels, edges included.
//
// Loading allocates nothing by the frame, and drawing plays the records into whatever rectangle
// it is given, so the frame's area is not bounded: a drawing of 3 x 4 metres at 96 pixels per
// inch is an ordinary file. Each side is, by the largest size a view takes; that also keeps
// every coordinate of the mapped frame far from the limits of int.

namespace {

constexpr qint64 PixelsPerInch = 96;
constexpr qint64 HundredthsMmPerInch = 2540;

qint64 roundedPixels(qint64 extent, qint64 unitsPerInch)
{
    return (std::llabs(extent) * PixelsPerInch + unitsPerInch / 2) / unitsPerInch;
}

qint64 enhancedSide(qint64 frameFrom, qint64 frameTo, qint64 boundsFrom, qint64 boundsTo)
{
    if (frameFrom != frameTo)
        return roundedPixels(frameTo - frameFrom, HundredthsMmPerInch);
    return std::llabs(boundsTo - boundsFrom) + 1;
}

} // namespace

VISTREL_DEFINE_GRAPHIC_CLASS(TMetafile, TGraphic)

TMetafile::TMetafile()
{
    setTransparent(true);
}

TMetafile::~TMetafile() = default;

void TMetafile::loadFromStream(TStream& stream)
{
    QByteArray data = ImageLimits::readRest(stream);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qint64 size = data.size();
    std::variant<std::monostate, EmfReader::Header, WmfReader::Header> header;
    qint64 width = 0;
    qint64 height = 0;
    if (EmfReader::recognised(bytes, size)) {
        const EmfReader::Header& emf = header.emplace<EmfReader::Header>(EmfReader::check(bytes, size));
        width = enhancedSide(emf.frame.left, emf.frame.right, emf.bounds.left, emf.bounds.right);
        height = enhancedSide(emf.frame.top, emf.frame.bottom, emf.bounds.top, emf.bounds.bottom);
    } else if (WmfReader::recognised(bytes, size)) {
        const WmfReader::Header& wmf = header.emplace<WmfReader::Header>(WmfReader::check(bytes, size));
        width = roundedPixels(wmf.right - wmf.left, wmf.unitsPerInch);
        height = roundedPixels(wmf.bottom - wmf.top, wmf.unitsPerInch);
    } else {
        raiseFault(ImagingFault::InvalidMetafile);
    }
    ImageLimits::checkSides(width, height);
    data_ = std::move(data);
    header_ = header;
    width_ = int(width);
    height_ = int(height);
    changed();
}

void TMetafile::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.constData(), data_.size());
}

void TMetafile::draw(QPainter& painter, const QRect& rect)
{
    if (data_.isEmpty() || rect.width() < 2 || rect.height() < 2)
        return;
    const auto* bytes = reinterpret_cast<const uchar*>(data_.constData());
    // The frame's right and bottom edges land one pixel inside the rectangle.
    const QRectF frame(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    if (const auto* emf = std::get_if<EmfReader::Header>(&header_))
        EmfPlayer::play(*emf, bytes, painter, frame, rect);
    else if (const auto* wmf = std::get_if<WmfReader::Header>(&header_))
        WmfPlayer::play(*wmf, bytes, data_.size(), painter, frame, rect);
}
