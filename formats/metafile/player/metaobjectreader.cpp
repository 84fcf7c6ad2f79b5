/*
 * Turns a stored pen, brush, font or palette structure into the player's plain value. The pen,
 * brush and font readers go through the field helpers, which turn a field's number into a byte
 * offset for the form, so one body serves both metafiles. Colours go through the canvas, so the
 * palette selected at creation time counts.
 */
#include "formats/metafile/player/metaobjectreader.h"

#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/player/charsetdecoder.h"
#include "formats/metafile/player/metacanvas.h"

#include <algorithm>

namespace MetaObjectReader {

namespace {

// Counted in bytes for a WMF face and in UTF-16 units, 64 bytes in all, for an EMF face.
constexpr qint64 FaceChars = 32;

qint64 fieldBytes(Form form)
{
    return form == Form::Wmf ? 2 : 4;
}

// Field i of a structure of fields of the form's width.
qint64 signedField(const MetaRecord& s, Form form, qint64 i)
{
    return form == Form::Wmf ? s.i16(2 * i) : s.i32(4 * i);
}

quint32 unsignedField(const MetaRecord& s, Form form, qint64 i)
{
    return form == Form::Wmf ? s.u16(2 * i) : s.u32(4 * i);
}

QString wideFace(const MetaRecord& s, qint64 offset)
{
    // All 64 bytes must lie in the record, even for a short name; a name without a zero takes all
    // 32 characters.
    const auto* face = reinterpret_cast<const char16_t*>(s.at(offset, 2 * FaceChars));
    QString name;
    for (int i = 0; i < FaceChars; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(face + i);
        if (c == 0)
            break;
        name.append(QChar(c));
    }
    return name;
}

QString narrowFace(const MetaRecord& s, qint64 offset, int charset)
{
    // The name may end with the record; one that starts at or past the end gives an empty face.
    const qint64 faceBytes = std::min<qint64>(FaceChars, s.size() - offset);
    if (faceBytes <= 0)
        return {};
    const char* face = reinterpret_cast<const char*>(s.at(offset, faceBytes));
    return CharsetDecoder::decode(charset, QByteArrayView(face, qstrnlen(face, uint(faceBytes)))).text;
}

} // namespace

MetaPen pen(const MetaRecord& logPen, Form form, const MetaCanvas& canvas)
{
    MetaPen pen;
    pen.style = int(unsignedField(logPen, form, 0) & Gdi::PsStyleMask);
    pen.width = double(signedField(logPen, form, 1));
    // The width is a point of two fields, so the colour is at byte 6 in a WMF and 12 in an EMF.
    pen.color = canvas.color(logPen.u32(3 * fieldBytes(form)));
    return pen;
}

MetaBrush brush(const MetaRecord& logBrush, Form form, const MetaCanvas& canvas)
{
    const qint64 width = fieldBytes(form);
    MetaBrush brush;
    const quint32 style = unsignedField(logBrush, form, 0);
    brush.color = canvas.color(logBrush.u32(width));
    // The colour takes 4 bytes in both forms, which puts the hatch at byte 6 or 8.
    brush.hatch = int(form == Form::Wmf ? logBrush.u16(width + 4) : logBrush.u32(width + 4));
    brush.kind = style == Gdi::BsNull ? MetaBrush::Null : style == Gdi::BsHatched ? MetaBrush::Hatched : MetaBrush::Solid;
    return brush;
}

MetaFont font(const MetaRecord& logFont, Form form)
{
    const qint64 width = fieldBytes(form);
    MetaFont font;
    font.height = int(signedField(logFont, form, 0));
    font.escapement = int(signedField(logFont, form, 2));
    font.weight = int(signedField(logFont, form, 4));
    const uchar* flags = logFont.at(5 * width, 3);
    font.italic = flags[0];
    font.underline = flags[1];
    font.strikeOut = flags[2];
    if (logFont.has(5 * width + 3, 1))
        font.charset = logFont.at(5 * width + 3, 1)[0];
    // Skips the four flag bytes and four more: byte 18 in a WMF, 28 in an EMF.
    const qint64 faceOffset = 5 * width + 8;
    font.face = form == Form::Wmf ? narrowFace(logFont, faceOffset, font.charset) : wideFace(logFont, faceOffset);
    return font;
}

MetaPalette palette(const MetaRecord& logPalette)
{
    const qint64 count = logPalette.u16(2);
    // Asks for the whole table at once, so a count beyond the record throws before any colour is
    // read.
    const uchar* entries = logPalette.at(4, 4 * count);
    MetaPalette palette;
    for (qint64 i = 0; i < count; ++i)
        palette.colors.append(qRgb(entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]));
    return palette;
}

} // namespace MetaObjectReader
