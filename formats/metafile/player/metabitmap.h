#pragma once

#include "formats/dib/dibdecoder.h"
#include "formats/metafile/metarecord.h"

#include <QImage>
#include <QRectF>

// The device-independent bitmaps inside metafile records, decoded with the DIB decoder.
namespace MetaBitmap {

// The DIB whose info header starts at headerOffset of record, its pixels at bitsOffset (or right
// after its colour table where that lies further), both offsets from the record's first byte.
// A null image when the DIB runs out of the record, has more than MetaLimits::MaxBitmapPixels
// pixels or is one the decoder refuses: the record is then skipped. alpha: what becomes of the
// fourth byte of 32-bit pixels.
QImage decode(const MetaRecord& record, qint64 headerOffset, qint64 bitsOffset,
              DibDecoder::Alpha alpha = DibDecoder::Alpha::Ignored);

// The source rectangle of a blit in the decoded image's pixels. The system counts the source's
// y from the bottom row of a bottom-up DIB; the decoded image runs top-down.
QRectF sourceRect(const MetaRecord& record, qint64 headerOffset, const QImage& image, double x, double y,
                  double width, double height);

} // namespace MetaBitmap
