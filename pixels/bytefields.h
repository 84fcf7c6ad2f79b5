#pragma once

#include <QByteArray>
#include <QtEndian>

// The little-endian fields of the Windows file formats (BMP, ICO, WMF, EMF), read from and
// written to bytes, and the big-endian ones of PNG.
namespace ByteFields {

inline quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
inline qint16 i16(const uchar* p) { return qFromLittleEndian<qint16>(p); }
inline quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
inline qint32 i32(const uchar* p) { return qFromLittleEndian<qint32>(p); }
// The big-endian fields of PNG chunks.
inline quint32 u32be(const uchar* p) { return qFromBigEndian<quint32>(p); }

inline void append16(QByteArray& out, quint16 value)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 2);
}

inline void append32(QByteArray& out, quint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

} // namespace ByteFields
