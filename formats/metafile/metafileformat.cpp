#include "formats/metafile/metafileformat.h"

#include "base/stream.h"
#include "formats/metafile/player/emfplayer.h"
#include "formats/metafile/player/wmfplayer.h"
#include "imaging/qtraster.h"
#include "raster/imagelimits.h"
#include "raster/imagingfaults.h"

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

namespace MetafileFormat {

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

LoadedMetafile read(TStream& stream)
{
    const ByteBuffer bytes = ImageLimits::readRest(stream);
    return read(QByteArray(reinterpret_cast<const char*>(bytes.data.get()), qsizetype(bytes.size)));
}

LoadedMetafile read(QByteArray data)
{
    LoadedMetafile metafile;
    metafile.data = std::move(data);
    const auto* bytes = reinterpret_cast<const uchar*>(metafile.data.constData());
    const qint64 size = metafile.data.size();
    qint64 width = 0;
    qint64 height = 0;
    if (EmfReader::recognised(bytes, size)) {
        const EmfReader::Header& emf = metafile.header.emplace<EmfReader::Header>(EmfReader::check(bytes, size));
        width = enhancedSide(emf.frame.left, emf.frame.right, emf.bounds.left, emf.bounds.right);
        height = enhancedSide(emf.frame.top, emf.frame.bottom, emf.bounds.top, emf.bounds.bottom);
    } else if (WmfReader::recognised(bytes, size)) {
        const WmfReader::Header& wmf = metafile.header.emplace<WmfReader::Header>(WmfReader::check(bytes, size));
        width = roundedPixels(wmf.right - wmf.left, wmf.unitsPerInch);
        height = roundedPixels(wmf.bottom - wmf.top, wmf.unitsPerInch);
    } else {
        raiseFault(ImagingFault::InvalidMetafile);
    }
    ImageLimits::checkSides(width, height);
    metafile.frame = QSize(int(width), int(height));
    return metafile;
}

void play(const LoadedMetafile& metafile, QPainter& painter, const QRect& rect)
{
    if (metafile.data.isEmpty() || rect.width() < 2 || rect.height() < 2)
        return;
    const auto* bytes = reinterpret_cast<const uchar*>(metafile.data.constData());
    // The frame's right and bottom edges land one pixel inside the rectangle.
    const QRectF frame(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    if (const auto* emf = std::get_if<EmfReader::Header>(&metafile.header))
        EmfPlayer::play(*emf, bytes, painter, frame, rect);
    else if (const auto* wmf = std::get_if<WmfReader::Header>(&metafile.header))
        WmfPlayer::play(*wmf, bytes, metafile.data.size(), painter, frame, rect);
}

QImage render(const LoadedMetafile& metafile)
{
    const QSize frame = metafile.frame;
    if (!ImageLimits::fits(frame.width(), frame.height()))
        raiseFault(ImagingFault::TooLarge,
                   {frame.width(), frame.height(), ImageLimits::MaxPixels, ImageLimits::MaxSidePx});
    if (frame.isEmpty())
        return {};
    QImage image = QtRaster::allocate(frame.width(), frame.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        play(metafile, painter, image.rect());
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace MetafileFormat
