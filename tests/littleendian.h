#pragma once

#include <QByteArray>
#include <QtEndian>

// Appends 16- and 32-bit values in little-endian byte order, as the Windows file formats store
// them, for fixtures built byte by byte.
inline void put16(QByteArray& out, quint32 value)
{
    uchar bytes[2];
    qToLittleEndian(quint16(value), bytes);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

inline void put32(QByteArray& out, quint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}
