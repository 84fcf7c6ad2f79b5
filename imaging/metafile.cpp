#include "metafile.h"

#include "bytefields.h"
#include "imagelimits.h"
#include "imagingtext.h"
#include "stream.h"

#include <QPainter>

#include <cstdlib>

// Enhanced metafile (EMF), little-endian: a sequence of records, each u32 type and u32 size in
// bytes (at least 8, a multiple of 4). The first is the header record EMR_HEADER (type 1): at
// 24 rclFrame, the picture's frame as four i32 (left, top, right, bottom) in 0.01 mm; at 40 the
// signature " EMF"; at 48 nBytes, the size of the whole metafile. The last record is EMR_EOF
// (type 14).
//
// Placeable Windows metafile (WMF): a 22-byte header (u32 key 0x9AC6CDD7, u16 handle, the
// bounding box as four i16 left, top, right, bottom in logical units, u16 units per inch,
// u32 reserved, u16 checksum: the XOR of the ten u16 words before it), then the 18-byte
// METAHEADER (u16 type 1 or 2, u16 header size 9 in words, u16 version, u32 size in words,
// u16 object count, u32 largest record, u16 unused), then records of u32 size in 16-bit words
// (at least 3) and u16 function, ending with the record of size 3 and function 0.
//
// The frame size in pixels is taken at 96 pixels per inch, rounded to the nearest pixel: an EMF
// frame of d hundredths of a millimetre is d x 96 / 2540 pixels, a WMF box of d units is
// d x 96 / units per inch pixels, d being the difference of the two edges whatever their order.

namespace {

constexpr qint64 PixelsPerInch = 96;

constexpr quint32 EmrHeader = 1;
constexpr quint32 EmrEof = 14;
constexpr quint32 EmfSignature = 0x464D4520;
constexpr qint64 EmfMinimumBytes = 101;
constexpr qint64 EmfHeaderRecordBytes = 88;
constexpr qint64 HundredthsMmPerInch = 2540;

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr qint64 PlaceableHeaderBytes = 22;
constexpr qint64 MetaHeaderBytes = 18;
constexpr quint16 MetaHeaderWords = 9;
constexpr qint64 MinimumRecordWords = 3;

using ByteFields::i16;
using ByteFields::i32;
using ByteFields::u16;
using ByteFields::u32;

[[noreturn]] void raiseInvalid() { ByteFields::raiseInvalid(ImagingText::InvalidMetafile); }

qint64 roundedPixels(qint64 extent, qint64 unitsPerInch)
{
    return (std::llabs(extent) * PixelsPerInch + unitsPerInch / 2) / unitsPerInch;
}

bool isEnhanced(const uchar* bytes, qint64 size)
{
    return size >= EmfMinimumBytes && u32(bytes) == EmrHeader && u32(bytes + 40) == EmfSignature;
}

bool isPlaceable(const uchar* bytes, qint64 size)
{
    if (size < PlaceableHeaderBytes || u32(bytes) != PlaceableKey)
        return false;
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= u16(bytes + 2 * i);
    return checksum == u16(bytes + 20);
}

void checkEnhancedRecords(const uchar* bytes, qint64 size)
{
    const qint64 total = u32(bytes + 48);
    if (total > size || u32(bytes + 4) < EmfHeaderRecordBytes)
        raiseInvalid();
    qint64 pos = 0;
    quint32 lastType = 0;
    while (pos < total) {
        if (total - pos < 8)
            raiseInvalid();
        const qint64 recordBytes = u32(bytes + pos + 4);
        if (recordBytes < 8 || recordBytes % 4 != 0 || recordBytes > total - pos)
            raiseInvalid();
        lastType = u32(bytes + pos);
        pos += recordBytes;
    }
    if (lastType != EmrEof)
        raiseInvalid();
}

void checkWindowsRecords(const uchar* bytes, qint64 size)
{
    const uchar* meta = bytes + PlaceableHeaderBytes;
    if (size - PlaceableHeaderBytes < MetaHeaderBytes)
        raiseInvalid();
    const quint16 type = u16(meta);
    if ((type != 1 && type != 2) || u16(meta + 2) != MetaHeaderWords)
        raiseInvalid();
    qint64 pos = PlaceableHeaderBytes + MetaHeaderBytes;
    for (;;) {
        if (size - pos < 2 * MinimumRecordWords)
            raiseInvalid();
        const qint64 words = u32(bytes + pos);
        if (words < MinimumRecordWords || words > (size - pos) / 2)
            raiseInvalid();
        if (words == MinimumRecordWords && u16(bytes + pos + 4) == 0)
            return;
        pos += 2 * words;
    }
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
    bool enhanced = false;
    qint64 width = 0;
    qint64 height = 0;
    if (isEnhanced(bytes, size)) {
        checkEnhancedRecords(bytes, size);
        enhanced = true;
        width = roundedPixels(qint64(i32(bytes + 32)) - i32(bytes + 24), HundredthsMmPerInch);
        height = roundedPixels(qint64(i32(bytes + 36)) - i32(bytes + 28), HundredthsMmPerInch);
    } else if (isPlaceable(bytes, size)) {
        const qint64 unitsPerInch = u16(bytes + 14);
        if (unitsPerInch == 0)
            raiseInvalid();
        checkWindowsRecords(bytes, size);
        width = roundedPixels(qint64(i16(bytes + 10)) - i16(bytes + 6), unitsPerInch);
        height = roundedPixels(qint64(i16(bytes + 12)) - i16(bytes + 8), unitsPerInch);
    } else {
        raiseInvalid();
    }
    ImageLimits::checkPixels(width, height);
    data_ = std::move(data);
    enhanced_ = enhanced;
    width_ = int(width);
    height_ = int(height);
    changed();
}

void TMetafile::saveToStream(TStream& stream) const
{
    stream.writeBuffer(data_.constData(), data_.size());
}

// Playing the records into the rectangle is the metafile player's task.
void TMetafile::draw(QPainter&, const QRect&) {}
