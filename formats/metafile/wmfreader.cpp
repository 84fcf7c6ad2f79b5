/*
 * Recognises a placeable metafile by its key and checksum, proves in one pass that its records
 * chain up to an end record, then hands them out one at a time. recognised() has to come first,
 * since check() reads the placeable header without testing that 22 bytes are there. Positions
 * count bytes while record sizes count 16-bit words, hence the doubling of each size.
 */
#include "formats/metafile/wmfreader.h"

#include "raster/bytefields.h"
#include "raster/imagingfaults.h"

namespace WmfReader {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr quint16 MetaHeaderWords = 9;
constexpr qint64 MinimumRecordWords = 3;

using ByteFields::i16;
using ByteFields::u16;
using ByteFields::u32;

[[noreturn]] void raiseInvalid() { raiseFault(ImagingFault::InvalidMetafile); }

} // namespace

bool recognised(const uchar* bytes, qint64 size)
{
    if (size < PlaceableHeaderBytes || u32(bytes) != PlaceableKey)
        return false;
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= u16(bytes + 2 * i);
    return checksum == u16(bytes + 20);
}

Header check(const uchar* bytes, qint64 size)
{
    Header header{i16(bytes + 6), i16(bytes + 8), i16(bytes + 10), i16(bytes + 12), u16(bytes + 14), 0};
    if (header.unitsPerInch == 0 || size - PlaceableHeaderBytes < MetaHeaderBytes)
        raiseInvalid();
    const uchar* meta = bytes + PlaceableHeaderBytes;
    const quint16 type = u16(meta);
    if ((type != 1 && type != 2) || u16(meta + 2) != MetaHeaderWords)
        raiseInvalid();
    // The METAHEADER's totals (size, largest record) are not compared with the records: writers
    // disagree on them (some count the placeable header in the size), and playing needs only the
    // records themselves. The object count sizes the object table.
    header.objects = u16(meta + 10);
    qint64 pos = PlaceableHeaderBytes + MetaHeaderBytes;
    for (;;) {
        if (size - pos < 2 * MinimumRecordWords)
            raiseInvalid();
        const qint64 words = u32(bytes + pos);
        // With 10 bytes left a record may claim at most 5 words. The lower bound matters as much:
        // a size of 0 would leave pos where it is and the loop would not end.
        if (words < MinimumRecordWords || words > (size - pos) / 2)
            raiseInvalid();
        pos += 2 * words;
        // pos is already past the record, so the function of a 3-word record is the last two bytes
        // before it.
        if (words == MinimumRecordWords && u16(bytes + pos - 2) == 0)
            break;
    }
    return header;
}

bool Records::next(quint16* function, MetaRecord* record)
{
    if (end_ - pos_ < 2 * MinimumRecordWords)
        return false;
    const qint64 words = u32(bytes_ + pos_);
    if (words < MinimumRecordWords || words > (end_ - pos_) / 2)
        return false;
    *function = u16(bytes_ + pos_ + 4);
    // pos_ stays on the end record, so each later call answers false as well.
    if (*function == 0)
        return false;
    *record = MetaRecord(bytes_ + pos_, 2 * words);
    pos_ += 2 * words;
    return true;
}

} // namespace WmfReader
