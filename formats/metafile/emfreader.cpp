/*
 * Validates an enhanced metafile once and then walks its records. recognised() must come first,
 * since check() reads fixed offsets without testing the size itself. check() follows the chain of
 * record sizes up to nBytes before it fills the header, and Records repeats the walk one record at
 * a time.
 */
#include "formats/metafile/emfreader.h"

#include "formats/metafilesignatures.h"

#include "raster/bytefields.h"
#include "raster/imagingfaults.h"

namespace EmfReader {

namespace {

constexpr qint64 MinimumBytes = 101;
constexpr qint64 HeaderRecordBytes = 88;
constexpr qint64 RecordFrameBytes = 8;

[[noreturn]] void raiseInvalid() { raiseFault(ImagingFault::InvalidMetafile); }

// Widened to 64 bits, so the difference of two extreme edges cannot overflow.
Edges edgesAt(const uchar* p)
{
    using ByteFields::i32;
    return {i32(p), i32(p + 4), i32(p + 8), i32(p + 12)};
}

} // namespace

bool recognised(const uchar* bytes, qint64 size)
{
    return size >= MinimumBytes && MetafileSignatures::emf({bytes, std::size_t(size)});
}

Header check(const uchar* bytes, qint64 size)
{
    using ByteFields::u32;
    const qint64 total = u32(bytes + 48);
    const qint64 headerBytes = u32(bytes + 4);
    // At least 88 header bytes within the data cover the last field read below, at 84 to 87; an
    // nBytes of 0 fails here too.
    if (total > size || headerBytes < HeaderRecordBytes || headerBytes > total)
        raiseInvalid();
    qint64 pos = 0;
    qint64 count = 0;
    quint32 lastType = 0;
    while (pos < total) {
        if (total - pos < RecordFrameBytes)
            raiseInvalid();
        const qint64 recordBytes = u32(bytes + pos + 4);
        if (recordBytes < RecordFrameBytes || recordBytes % 4 != 0 || recordBytes > total - pos)
            raiseInvalid();
        lastType = u32(bytes + pos);
        pos += recordBytes;
        ++count;
    }
    // With nBytes 108, a header of 88 and an end record of 20 move pos to 88, then 108, so
    // nRecords must be 2.
    if (lastType != EmrEof || count != u32(bytes + 52))
        raiseInvalid();

    Header header;
    header.bounds = edgesAt(bytes + 8);
    header.frame = edgesAt(bytes + 24);
    header.handles = ByteFields::u16(bytes + 56);
    header.devicePx = QSize(ByteFields::i32(bytes + 72), ByteFields::i32(bytes + 76));
    header.deviceMm = QSize(ByteFields::i32(bytes + 80), ByteFields::i32(bytes + 84));
    header.bytes = total;
    return header;
}

bool Records::next(quint32* type, MetaRecord* record)
{
    // Also the normal end, where no bytes remain; on false, type and record stay untouched.
    if (end_ - pos_ < RecordFrameBytes)
        return false;
    const qint64 recordBytes = ByteFields::u32(bytes_ + pos_ + 4);
    if (recordBytes < RecordFrameBytes || recordBytes > end_ - pos_)
        return false;
    *type = ByteFields::u32(bytes_ + pos_);
    *record = MetaRecord(bytes_ + pos_, recordBytes);
    pos_ += recordBytes;
    return true;
}

} // namespace EmfReader
