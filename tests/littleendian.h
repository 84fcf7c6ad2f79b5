#pragma once

#include "pixels/bytefields.h"

#include <QByteArray>
#include <QtEndian>

// Fixtures of the Windows file formats are built byte by byte with the readers' field writers.
using ByteFields::append16;
using ByteFields::append32;

// A copy of bytes with the 16- or 32-bit field at offset replaced by value.
inline QByteArray patched16(QByteArray bytes, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

inline QByteArray patched32(QByteArray bytes, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}
