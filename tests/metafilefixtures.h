#pragma once

#include "tests/littleendian.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <utility>
#include <initializer_list>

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
    append32(out, setBkMode ? 3 : 2); // nRecords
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

// An enhanced metafile built record by record: the header record (108 bytes) with the frame
// in 0.01 mm on a reference device of 96 pixels per inch (1920 x 1440 pixels, 508 x 381 mm),
// the records, EMR_EOF, and nBytes and nRecords to match.
class EmfBuilder {
public:
    // A record of type with its fields after the type and size, as 32-bit values.
    EmfBuilder& add(quint32 type, std::initializer_list<qint64> fields)
    {
        QByteArray payload;
        for (qint64 v : fields)
            append32(payload, quint32(v));
        return addRaw(type, payload);
    }
    // A record of type with payload after the type and size, padded to 4 bytes.
    EmfBuilder& addRaw(quint32 type, QByteArray payload)
    {
        while (payload.size() % 4)
            payload.append('\0');
        append32(records_, type);
        append32(records_, quint32(8 + payload.size()));
        records_ += payload;
        ++count_;
        return *this;
    }

    QByteArray file(int frameRight, int frameBottom, int handles = 8) const
    {
        QByteArray out;
        append32(out, 1);
        append32(out, 108);
        for (int v : {0, 0, frameRight * 96 / 2540, frameBottom * 96 / 2540})
            append32(out, quint32(v));
        for (int v : {0, 0, frameRight, frameBottom})
            append32(out, quint32(v));
        append32(out, 0x464D4520);
        append32(out, 0x10000);
        append32(out, quint32(108 + records_.size() + 20));
        append32(out, quint32(count_ + 2));
        append16(out, quint16(handles));
        append16(out, 0);
        append32(out, 0);
        append32(out, 0);
        append32(out, 0);
        for (int v : {1920, 1440, 508, 381})
            append32(out, quint32(v));
        for (int v : {0, 0, 0, 508000, 381000})
            append32(out, quint32(v));
        out += records_;
        append32(out, 14);
        append32(out, 20);
        for (int v : {0, 16, 20})
            append32(out, quint32(v));
        return out;
    }

private:
    QByteArray records_;
    int count_ = 0;
};

// An enhanced metafile whose frame is HugeFrameWidthPx x HugeFrameHeightPx at 96 pixels per inch
// (3.19 x 4.13 m, as large as drawings that real files carry, and more pixels than an image may
// hold): blue all over, with a red square of 20 pixels at its centre, neither outlined.
inline constexpr int HugeFrameWidthPx = 12047;
inline constexpr int HugeFrameHeightPx = 15591;

inline QByteArray hugeFrameEmf()
{
    const qint64 nullPen = 0x80000008;
    const int cx = HugeFrameWidthPx / 2, cy = HugeFrameHeightPx / 2;
    EmfBuilder b;
    b.add(37, {nullPen});                                                      // SELECTOBJECT
    b.add(39, {1, 0, 0x00FF0000, 0}).add(37, {1});                             // CREATEBRUSHINDIRECT
    b.add(43, {0, 0, HugeFrameWidthPx, HugeFrameHeightPx});                    // RECTANGLE
    b.add(39, {2, 0, 0x000000FF, 0}).add(37, {2});
    b.add(43, {cx - 10, cy - 10, cx + 10, cy + 10});
    return b.file(318744, 412512); // in 0.01 mm, rounding to the sides above
}

// A placeable Windows metafile built record by record: the placeable header with the box, the
// METAHEADER with the size, object count and largest record to match, the records and the end
// record.
class WmfBuilder {
public:
    // A record of function with its parameters as 16-bit words, in the order they are stored.
    WmfBuilder& add(quint16 function, std::initializer_list<int> words)
    {
        QByteArray params;
        for (int v : words)
            append16(params, quint16(v));
        return addRaw(function, params);
    }
    WmfBuilder& addRaw(quint16 function, QByteArray params)
    {
        if (params.size() % 2)
            params.append('\0');
        append32(records_, quint32(3 + params.size() / 2));
        append16(records_, function);
        records_ += params;
        largest_ = std::max<qint64>(largest_, 3 + params.size() / 2);
        return *this;
    }

    QByteArray file(int right, int bottom, int unitsPerInch, int objects = 8) const
    {
        QByteArray out;
        append32(out, 0x9AC6CDD7);
        append16(out, 0);
        for (int v : {0, 0, right, bottom})
            append16(out, quint16(v));
        append16(out, quint16(unitsPerInch));
        append32(out, 0);
        append16(out, 0);
        setChecksum(out);
        append16(out, 1);
        append16(out, 9);
        append16(out, 0x300);
        append32(out, quint32(9 + records_.size() / 2 + 3));
        append16(out, quint16(objects));
        append32(out, quint32(largest_));
        append16(out, 0);
        out += records_;
        append32(out, 3);
        append16(out, 0);
        return out;
    }

private:
    QByteArray records_;
    qint64 largest_ = 3;
};

// A 24-bit bottom-up DIB (BITMAPINFOHEADER and rows) of width x height pixels, rows given
// top-down as RGB values.
inline QByteArray dib24(int width, int height, const QList<QRgb>& topDownPixels)
{
    QByteArray out;
    append32(out, 40);
    append32(out, quint32(width));
    append32(out, quint32(height));
    append16(out, 1);
    append16(out, 24);
    for (int i = 0; i < 6; ++i)
        append32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = topDownPixels[y * width + x];
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        while (row.size() % 4)
            row.append('\0');
        out += row;
    }
    return out;
}

// A 32-bit bottom-up DIB (BI_RGB) of width x height pixels, rows given top-down as ARGB values:
// the alpha goes into each pixel's fourth byte.
inline QByteArray dib32(int width, int height, const QList<QRgb>& topDownPixels)
{
    QByteArray out;
    append32(out, 40);
    append32(out, quint32(width));
    append32(out, quint32(height));
    append16(out, 1);
    append16(out, 32);
    for (int i = 0; i < 6; ++i)
        append32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = topDownPixels[y * width + x];
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
        }
    }
    return out;
}

// A 16-bit bottom-up DIB (BITMAPINFOHEADER, BI_RGB: 5-5-5) of width x height pixels, rows given
// top-down as pixel words.
inline QByteArray dib16(int width, int height, const QList<quint16>& topDownWords)
{
    QByteArray out;
    append32(out, 40);
    append32(out, quint32(width));
    append32(out, quint32(height));
    append16(out, 1);
    append16(out, 16);
    for (int i = 0; i < 6; ++i)
        append32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x)
            append16(row, topDownWords[y * width + x]);
        while (row.size() % 4)
            row.append('\0');
        out += row;
    }
    return out;
}

// The RegionData of an EMF region record: the 32-byte header (its size, RDH_RECTANGLES, the
// number of rectangles, their bytes, the bounds) and the rectangles as left, top, right, bottom.
inline QByteArray emfRegionData(const QList<std::array<int, 4>>& rects)
{
    QByteArray out;
    for (qint64 v : {qint64(32), qint64(1), qint64(rects.size()), qint64(16 * rects.size()), qint64(0), qint64(0),
                     qint64(0), qint64(0)})
        append32(out, quint32(v));
    for (const auto& r : rects) {
        for (int v : r)
            append32(out, quint32(v));
    }
    return out;
}

// One scan of a WMF region: from top to bottom, the runs [left, right) given as pairs.
struct WmfScan {
    int top;
    int bottom;
    QList<std::pair<int, int>> runs;
};

// A WMF region object of the scans: the chain word, type 6, the object count (two words), the
// size, the number of scans, the largest scan, the bounds, then each scan (its coordinate count,
// top, bottom, the runs, the count again).
inline QByteArray wmfRegion(const QList<WmfScan>& scans)
{
    QByteArray body;
    int largest = 0;
    int left = 0x7FFF, top = 0x7FFF, right = -0x8000, bottom = -0x8000;
    for (const WmfScan& scan : scans) {
        append16(body, quint16(2 * scan.runs.size()));
        append16(body, quint16(scan.top));
        append16(body, quint16(scan.bottom));
        for (const auto& [from, to] : scan.runs) {
            append16(body, quint16(from));
            append16(body, quint16(to));
        }
        append16(body, quint16(2 * scan.runs.size()));
        largest = std::max(largest, int(2 * scan.runs.size()));
        left = std::min(left, scan.runs.first().first);
        right = std::max(right, scan.runs.last().second);
        top = std::min(top, scan.top);
        bottom = std::max(bottom, scan.bottom);
    }
    QByteArray out;
    for (int v : {0, 6, 0, 0, int(22 + body.size()), int(scans.size()), largest, left, top, right, bottom})
        append16(out, quint16(v));
    return out + body;
}

// A WMF region object of one scan.
inline QByteArray wmfRegion(int top, int bottom, const QList<std::pair<int, int>>& runs)
{
    return wmfRegion(QList<WmfScan>{{top, bottom, runs}});
}

// A LOGFONTW of 92 bytes: height, weight, face and character set.
inline QByteArray logFontW(int height, int weight, const QString& face, int charset = 0)
{
    QByteArray out;
    for (int v : {height, 0, 0, 0, weight})
        append32(out, quint32(v));
    out.append(8, '\0');
    out[20 + 3] = char(charset);
    for (int i = 0; i < 32; ++i)
        append16(out, i < face.size() ? face[i].unicode() : 0);
    return out;
}

// The LOGFONT of a WMF's CREATEFONTINDIRECT (50 bytes): height and weight, the character set, and
// the face's bytes (at most 31) ended by zeros.
inline QByteArray logFontA(int height, int weight, int charset, const QByteArray& face)
{
    QByteArray out;
    for (int v : {height, 0, 0, 0, weight})
        append16(out, quint16(v));
    out.append(8, '\0');
    out[10 + 3] = char(charset);
    const QByteArray name = face.left(31);
    return out + name + QByteArray(32 - name.size(), '\0');
}

} // namespace MetafileFixtures
