/*
 * Reads the device-independent bitmap embedded in a metafile record and maps its source rectangle
 * to image rows. Both functions take offsets from the start of the record, and decode() answers
 * any refusal with a null image.
 */
#include "metabitmap.h"

#include "dibdecoder.h"
#include "dibheader.h"
#include "exceptions.h"
#include "imagingtext.h"
#include "metalimits.h"

namespace MetaBitmap {

QImage decode(const MetaRecord& record, qint64 headerOffset, qint64 bitsOffset)
{
    if (!record.has(headerOffset, 0) || bitsOffset < headerOffset || !record.has(bitsOffset, 0))
        return {};
    const uchar* dib = record.bytes() + headerOffset;
    const qint64 available = record.size() - headerOffset;
    try {
        const DibHeader::Header header = DibHeader::read(dib, available, ImagingText::InvalidMetafile);
        // Checked on the header alone, before the pixels are decoded.
        if (header.width * header.height > MetaLimits::MaxBitmapPixels)
            return {};
        // The decoder counts from the DIB header: headerOffset 80 and bitsOffset 120 give 40.
        return DibDecoder::decode(dib, available, bitsOffset - headerOffset, ImagingText::InvalidMetafile).image;
    } catch (const Exception&) {
        return {};
    }
}

QRectF sourceRect(const MetaRecord& record, qint64 headerOffset, const QImage& image, double x, double y,
                  double width, double height)
{
    // The sign of biHeight tells a bottom-up DIB from a top-down one; a core header has none.
    const bool bottomUp = record.u32(headerOffset) == 12 || record.i32(headerOffset + 8) > 0;
    // In a 100-row image, y 10 with height 20 becomes 70.
    if (bottomUp)
        y = image.height() - y - height;
    return QRectF(x, y, width, height);
}

} // namespace MetaBitmap
