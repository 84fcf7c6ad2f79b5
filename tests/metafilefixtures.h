#pragma once

#include "littleendian.h"

#include <QByteArray>
#include <QtEndian>

// Small, valid metafiles built byte by byte, for tests that change one thing at a time.
namespace MetafileFixtures {

inline QByteArray emfRecord(quint32 type, int bytes)
{
    QByteArray out;
    append32(out, type);
    append32(out, quint32(bytes));
    out.append(bytes - 8, '\0');
    return out;
}

// An enhanced metafile: the 88-byte header record with the frame in 0.01 mm, an
// EMR_SETBKMODE record if asked for and EMR_EOF of eofBytes; nBytes is their sum.
inline QByteArray emfFile(int frameRight = 2540, int frameBottom = 1270, int eofBytes = 20, bool setBkMode = true)
{
    QByteArray out;
    append32(out, 1);
    append32(out, 88);
    for (int v : {0, 0, 95, 47})
        append32(out, quint32(v));
    for (int v : {0, 0, frameRight, frameBottom})
        append32(out, quint32(v));
    append32(out, 0x464D4520);
    append32(out, 0x10000);
    append32(out, 0); // nBytes, set below
    append32(out, 3);
    append16(out, 1);
    append16(out, 0);
    append32(out, 0);
    append32(out, 0);
    append32(out, 0);
    for (int v : {1920, 1080, 508, 286})
        append32(out, quint32(v));
    if (setBkMode) {
        QByteArray mode = emfRecord(18, 12);
        qToLittleEndian(quint32(1), mode.data() + 8);
        out += mode;
    }
    out += emfRecord(14, eofBytes);
    qToLittleEndian(quint32(out.size()), out.data() + 48);
    return out;
}

inline void setChecksum(QByteArray& wmf)
{
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(wmf.constData() + 2 * i);
    qToLittleEndian(sum, wmf.data() + 20);
}

// A placeable Windows metafile: the 22-byte header with the box in units of unitsPerInch, the
// METAHEADER, a SETBKMODE record of 4 words and the end record.
inline QByteArray wmfFile(int right = 1440, int bottom = 720, int unitsPerInch = 1440)
{
    QByteArray out;
    append32(out, 0x9AC6CDD7);
    append16(out, 0);
    for (int v : {0, 0, right, bottom})
        append16(out, quint32(v));
    append16(out, quint32(unitsPerInch));
    append32(out, 0);
    append16(out, 0);
    setChecksum(out);
    append16(out, 1);
    append16(out, 9);
    append16(out, 0x300);
    append32(out, (18 + 8 + 6) / 2);
    append16(out, 0);
    append32(out, 4);
    append16(out, 0);
    append32(out, 4);
    append16(out, 0x0102);
    append16(out, 1);
    append32(out, 3);
    append16(out, 0);
    return out;
}

} // namespace MetafileFixtures
