#pragma once

#include "formats/metafile/metarecord.h"

#include <QtGlobal>

// The records of a placeable Windows metafile (WMF), little-endian. A 22-byte placeable header
// (u32 key 0x9AC6CDD7, u16 handle, the bounding box as four i16 left, top, right, bottom in
// logical units, u16 units per inch, u32 reserved, u16 checksum: the XOR of the ten u16 words
// before it), then the 18-byte METAHEADER (u16 type 1 or 2, u16 header size 9 in words, u16
// version, u32 size of the metafile in words from the METAHEADER on, though some writers count
// the placeable header too, u16 object count, u32 largest record in words, u16 unused), then
// records of u32 size in 16-bit words (at least 3) and u16 function, then the parameters,
// ending with the record of size 3 and function 0.
namespace WmfReader {

inline constexpr qint64 PlaceableHeaderBytes = 22;
inline constexpr qint64 MetaHeaderBytes = 18;

struct Header {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
    qint64 unitsPerInch = 0;
    qint64 objects = 0;
};

// Whether the bytes start with a placeable header with the key and a correct checksum.
bool recognised(const uchar* bytes, qint64 size);

// Checks the records of a recognised file and reads the headers: 0 units per inch, a METAHEADER
// cut short or of another type or size, a record running past the data or of fewer than 3
// words, or no end record raise EInvalidGraphic "Metadatei ist ungültig". The METAHEADER's size
// and largest record are not checked against the records (other writers count the size
// differently); whatever follows the end record is ignored.
Header check(const uchar* bytes, qint64 size);

// Walks the records of a checked file up to the end record; each record still reads with bounds
// checks. A record's parameters start at offset 6.
class Records {
public:
    Records(const uchar* bytes, qint64 size) : bytes_(bytes), end_(size) {}
    // The next record before the end record; false at the end record or at a size that does
    // not fit.
    bool next(quint16* function, MetaRecord* record);

private:
    const uchar* bytes_;
    qint64 end_;
    qint64 pos_ = PlaceableHeaderBytes + MetaHeaderBytes;
};

} // namespace WmfReader
