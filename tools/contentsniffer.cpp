/*
 * Tells a picture's format from the first bytes of its data, trying one signature after another
 * and giving the first that fits, or nothing. The tests make sure of enough bytes before reading
 * them, so a head too short for a signature just does not match it.
 */
#include "tools/contentsniffer.h"

#include "formats/png/pngchunks.h"

#include <QtEndian>

#include <algorithm>

namespace ContentSniffer {

namespace {

// The caller checks the size first: two bytes from offset on must lie in head.
quint16 u16(const QByteArray& head, qsizetype offset)
{
    return qFromLittleEndian<quint16>(head.constData() + offset);
}

quint32 u32(const QByteArray& head, qsizetype offset)
{
    return qFromLittleEndian<quint32>(head.constData() + offset);
}

} // namespace

std::optional<Kind> kindOf(const QByteArray& head)
{
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype size = head.size();
    if (size >= 8 && std::equal(PngChunks::Signature.begin(), PngChunks::Signature.end(), bytes))
        return Kind{"PNG", "png"};
    if (head.startsWith("XYZ1"))
        return Kind{"XYZ", "xyz"};
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return Kind{"JPEG", "jpg"};
    if (size >= 14 && head.startsWith("BM"))
        return Kind{"BMP", "bmp"};
    // ICONDIR: reserved 0, type 1 (icon), at least one image.
    if (size >= 6 && u16(head, 0) == 0 && u16(head, 2) == 1 && u16(head, 4) > 0)
        return Kind{"ICO", "ico"};
    // EMR_HEADER first, its signature " EMF" at offset 40.
    if (size >= 44 && u32(head, 0) == 1 && u32(head, 40) == 0x464D4520)
        return Kind{"EMF", "emf"};
    // A placeable metafile's key, or a metafile header: type 1 or 2, 9 words, version 1 or 3.
    if (size >= 4 && u32(head, 0) == 0x9AC6CDD7)
        return Kind{"WMF", "wmf"};
    // The bytes 01 00 09 00 00 03 read as 1, 9 and 0x0300, and so as WMF.
    if (size >= 6 && (u16(head, 0) == 1 || u16(head, 0) == 2) && u16(head, 2) == 9
        && (u16(head, 4) == 0x0100 || u16(head, 4) == 0x0300))
        return Kind{"WMF", "wmf"};
    return std::nullopt;
}

bool extensionNames(const QString& extension, const Kind& kind)
{
    // JPEG has two spellings, so "JPEG", lower-cased, also names the kind whose extension is jpg.
    const QString lower = extension.toLower();
    return lower == kind.extension || (kind.extension == QLatin1String("jpg") && lower == QLatin1String("jpeg"));
}

} // namespace ContentSniffer
