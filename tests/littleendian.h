#pragma once

#include <QByteArray>
#include <QtEndian>

// Fixtures of the Windows file formats are built byte by byte, little-endian.
inline void append16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void append32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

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
