#pragma once

#include "formats/metafile/metarecord.h"

#include <QtGlobal>
#include <QSize>

// The records of an enhanced metafile (EMF), little-endian: each u32 type and u32 size in bytes
// (at least 8, a multiple of 4), then its fields. The first is the header record EMR_HEADER
// (type 1): at 8 rclBounds, the picture's bounds in device pixels, and at 24 rclFrame, its
// frame in 0.01 mm, each four i32 (left, top, right, bottom, both edges inclusive); at 40 the
// signature " EMF"; at 48 nBytes, the size of the whole metafile; at 52 nRecords, the number of
// records; at 56 nHandles (u16), the size of the object table; at 72 szlDevice and at 80
// szlMillimeters, the reference device's size in pixels and in millimetres. The last record is
// EMR_EOF (type 14).
namespace EmfReader {

inline constexpr quint32 EmrHeader = 1;
inline constexpr quint32 EmrEof = 14;

// A rectangle as stored: four edges, right and bottom inclusive.
struct Edges {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
};

struct Header {
    Edges bounds; // device pixels
    Edges frame;  // 0.01 mm
    QSize devicePx;
    QSize deviceMm;
    qint64 handles = 0;
    qint64 bytes = 0; // nBytes: the records end there
};

// Whether the bytes start like an enhanced metafile: more than 100 bytes and the signature
// (MetafileSignatures::emf).
bool recognised(const uchar* bytes, qint64 size);

// Checks the whole record structure of a recognised file and reads the header: a header record
// shorter than 88 bytes, nBytes beyond the data, a record running past nBytes or of a size
// below 8 or not a multiple of 4, a record count other than nRecords, or a last record that is
// not EMR_EOF raise EInvalidGraphic "Metadatei ist ungültig".
Header check(const uchar* bytes, qint64 size);

// Walks the records of a checked file; each record still reads with bounds checks.
class Records {
public:
    Records(const uchar* bytes, qint64 size) : bytes_(bytes), end_(size) {}
    // The next record, false after the last one or at a size that does not fit.
    bool next(quint32* type, MetaRecord* record);

private:
    const uchar* bytes_;
    qint64 end_;
    qint64 pos_ = 0;
};

} // namespace EmfReader
