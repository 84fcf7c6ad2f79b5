#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

// XYZ files built byte by byte: a body (palette and indices), its zlib stream made either by
// zlib itself or from stored blocks of a chosen size (so that its length is exact), and the
// 8-byte header in front.
namespace XYZFixtures {

struct Body {
    int width = 0;
    int height = 0;
    QList<QRgb> palette;  // 256 entries
    QByteArray indices;   // width x height

    QByteArray bytes() const
    {
        QByteArray out;
        for (QRgb c : palette)
            out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        return out + indices;
    }
    QRgb color(int x, int y) const { return palette[uchar(indices[y * width + x])]; }
};

// 256 distinct colours (red = index) and indices from a fixed-seed generator, so that every
// pixel's colour tells its index.
inline Body patternBody(int width, int height, quint32 seed = 1)
{
    Body b;
    b.width = width;
    b.height = height;
    for (int i = 0; i < 256; ++i)
        b.palette.append(qRgb(i, (i * 37 + 11) & 255, 255 - i));
    b.indices.resize(qsizetype(width) * height);
    for (char& c : b.indices) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return b;
}

inline QByteArray adler32Bytes(const QByteArray& body)
{
    const uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    QByteArray out(4, '\0');
    qToBigEndian(quint32(adler), out.data());
    return out;
}

// A zlib stream of stored blocks of at most blockBytes each (FLG 0x01): 6 + body + 5 per block.
inline QByteArray storedStream(const QByteArray& body, qsizetype blockBytes = 65535)
{
    QByteArray out("\x78\x01", 2);
    qsizetype at = 0;
    do {
        const qsizetype n = std::min(blockBytes, body.size() - at);
        const bool last = at + n == body.size();
        out.append(char(last ? 1 : 0));
        char lengths[4];
        qToLittleEndian(quint16(n), lengths);
        qToLittleEndian(quint16(~quint16(n)), lengths + 2);
        out.append(lengths, 4);
        out.append(body.mid(at, n));
        at += n;
    } while (at < body.size());
    return out + adler32Bytes(body);
}

// A zlib stream made by zlib at level.
inline QByteArray zlibStream(const QByteArray& body, int level)
{
    uLongf size = compressBound(uLong(body.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.constData()),
              uLong(body.size()), level);
    out.resize(qsizetype(size));
    return out;
}

inline QByteArray header(int width, int height, const char* magic = "XYZ1")
{
    QByteArray out(magic, 4);
    char sides[4];
    qToLittleEndian(quint16(width), sides);
    qToLittleEndian(quint16(height), sides + 2);
    return out.append(sides, 4);
}

inline QByteArray file(const Body& body, const QByteArray& stream)
{
    return header(body.width, body.height) + stream;
}

// A picture of six colours in a pattern that deflate shrinks well, and that zlib's levels 1 and
// 9 compress differently: stripes with a diagonal and a curve crossing them.
inline QImage compressiblePicture()
{
    const QRgb colors[] = {qRgb(255, 0, 255), qRgb(10, 200, 30), qRgb(0, 0, 0),
                           qRgb(255, 255, 255), qRgb(90, 60, 30), qRgb(0, 0, 250)};
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            int index = (x / 8 + y / 5) % 4;
            if (x == y || x == y + 1)
                index = 4;
            if ((x - 120) * (x - 120) / 40 == y)
                index = 5;
            image.setPixel(x, y, colors[index]);
        }
    }
    return image;
}

// The level that the FLG byte of the zlib stream of an XYZ file records (its top two bits):
// 0 for levels 0 and 1, 1 for 2 to 5, 2 for 6, 3 for 7 to 9.
inline int recordedLevelBits(const QByteArray& xyzFile)
{
    return uchar(xyzFile.at(9)) >> 6;
}

// The type of the first deflate block of the zlib stream of an XYZ file (BTYPE, the two bits
// after the lowest): 0 stored, 1 fixed Huffman codes, 2 dynamic ones.
inline int firstBlockType(const QByteArray& xyzFile)
{
    return (uchar(xyzFile.at(10)) >> 1) & 3;
}

// The 789-byte file of a 2 x 1 image: entry 0 black, 1 white, the rest black; left pixel white,
// right pixel black; one stored block; Adler-32 F4 82 02 FF.
inline Body exampleBody()
{
    Body b;
    b.width = 2;
    b.height = 1;
    b.palette = QList<QRgb>(256, qRgb(0, 0, 0));
    b.palette[1] = qRgb(255, 255, 255);
    b.indices = QByteArray("\x01\x00", 2);
    return b;
}

inline QByteArray exampleFile()
{
    return file(exampleBody(), storedStream(exampleBody().bytes()));
}

} // namespace XYZFixtures
