/*
 * Turns a bitmap embedded in a metafile record into a top-down image, then converts blit source
 * coordinates to match it; sourceRect needs the image that decode returned for the same
 * headerOffset.
 */
#include "formats/metafile/player/metabitmap.h"

#include "formats/dib/dibdecoder.h"
#include "formats/dib/dibheader.h"
#include "formats/metafile/metalimits.h"
#include "imaging/qtraster.h"
#include "raster/imagingfaults.h"

#include <algorithm>

namespace MetaBitmap {

QImage decode(const MetaRecord& record, qint64 headerOffset, qint64 bitsOffset, DibDecoder::Alpha alpha)
{
    if (!record.has(headerOffset, 0) || bitsOffset < headerOffset || !record.has(bitsOffset, 0))
        return {};
    const uchar* dib = record.bytes() + headerOffset;
    const qint64 available = record.size() - headerOffset;
    try {
        const DibHeader::Header header = DibHeader::read(dib, available, ImagingFault::InvalidMetafile);
        // Tested before the palette and pixels are read, so an oversized bitmap costs only its
        // header.
        if (header.width * header.height > MetaLimits::MaxBitmapPixels)
            return {};
        const std::vector<Argb::Color> palette = DibHeader::readPalette(dib, available, header);
        // Pixels never start inside the header or colour table, nor past the record's end: with
        // bits 40 bytes after the header but tables of 1064, start is 1064.
        const qint64 start = std::min<qint64>(std::max<qint64>(bitsOffset - headerOffset, header.tablesBytes()), available);
        return QtRaster::toQImage(
            DibDecoder::decodePixels(header, palette, dib + start, available - start, header.height, alpha));
    } catch (const Exception&) {
        return {};
    }
}

QRectF sourceRect(const MetaRecord& record, qint64 headerOffset, const QImage& image, double x, double y,
                  double width, double height)
{
    // The sign of biHeight tells a bottom-up DIB from a top-down one; a core header has none.
    const bool bottomUp = record.u32(headerOffset) == 12 || record.i32(headerOffset + 8) > 0;
    // With 100 rows, y 10 and height 20 become y 70.
    if (bottomUp)
        y = image.height() - y - height;
    return QRectF(x, y, width, height);
}

} // namespace MetaBitmap
