/*
 * Plays the records of a WMF one at a time: the function number picks a case, which reads its
 * parameters by word index and changes the device context, fills or frees an object slot, or draws
 * on the canvas. The canvas holds the device context and the object table holds what creations
 * made, so the result of a record depends on those before it. A change to the window must be
 * followed by updateMapping(), or later drawing would still use the old transform. Parameters
 * mostly stand in reverse order, y before x and height before width.
 */
#include "formats/metafile/player/wmfplayer.h"

#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/metalimits.h"
#include "formats/metafile/player/metabitmap.h"
#include "formats/metafile/player/metacanvas.h"
#include "formats/metafile/player/metaobjectreader.h"
#include "formats/metafile/wmfreader.h"

#include <QPainter>

namespace {

// Record functions, named as the format names them.
enum Function : quint16 {
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    OffsetWindowOrg = 0x020F,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    FrameRegion = 0x0429,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// A record starts with its size in four bytes and its function in two; word 0 of the parameters
// follows.
constexpr qint64 ParamsOffset = 6;

class Player {
public:
    // The canvas starts with an identity transform, which updateMapping() replaces once the window
    // is set from the header's bounds.
    Player(const WmfReader::Header& header, QPainter& painter, const QRectF& frame, const QRect& clipRect)
        : canvas_(painter, clipRect, QTransform()), objects_(header.objects), frame_(frame)
    {
        MetaMapping& mapping = canvas_.dc().mapping;
        mapping.setWindowOrg(QPointF(header.left, header.top));
        // The mode is still MmText here, in which extents are ignored, so the extent has to be
        // forced.
        mapping.setWindowExt(QSizeF(header.right - header.left, header.bottom - header.top), true);
        updateMapping();
    }

    bool exhausted() const { return canvas_.exhausted(); }
    void play(quint16 function, const MetaRecord& record);

private:
    // Word i of the parameters, signed and unsigned.
    int w(qint64 i) const { return record_->i16(ParamsOffset + 2 * i); }
    quint16 uw(qint64 i) const { return record_->u16(ParamsOffset + 2 * i); }
    // The low word comes first: the words 0x0020 and 0x00CC give 0x00CC0020.
    quint32 dw(qint64 i) const { return uw(i) | quint32(uw(i + 1)) << 16; }
    QPointF point(qint64 i) const { return QPointF(w(i + 1), w(i)); } // y before x
    // Four words bottom, right, top, left as a box.
    QRectF box(qint64 i) const { return QRectF(QPointF(w(i + 3), w(i + 2)), QPointF(w(i + 1), w(i))); }
    // count x,y pairs from word i on.
    QPolygonF points(qint64 i, qint64 count) const;

    // Takes the window from the current device context, so it also serves after a restore has
    // brought back another one.
    void updateMapping() { canvas_.setLogicalToDevice(canvas_.dc().mapping.windowOnto(frame_)); }
    void select(qint64 index);
    // Runs a creation; one whose fields run out of its record still takes its slot, so that
    // the indices of the objects after it stay where the writer counted them.
    void create(void (Player::*creation)());
    void createPen();
    void createBrush();
    void createFont();
    void createPalette();
    void createPatternBrush();
    void createRegion();
    // The region in the slot index; none when the slot holds another kind.
    const MetaRegion* regionAt(qint64 index) const { return std::get_if<MetaRegion>(&objects_.at(index)); }
    // The pointer refers to the slot itself and must not be kept across a creation or deletion; it
    // is null for an empty slot, another kind of object or an index out of range.
    const MetaBrush* brushAt(qint64 index) const { return std::get_if<MetaBrush>(&objects_.at(index)); }
    void selectClipRegion(qint64 index);
    void polyPolygon();
    void textOut();
    void extTextOut();
    void stretchDib(qint64 first, qint64 dibWord, bool withUsage);

    MetaCanvas canvas_;
    MetaObjectTable objects_;
    QRectF frame_;
    // Borrowed from the caller of play() and set anew for each record; the word readers need it.
    const MetaRecord* record_ = nullptr;
};

QPolygonF Player::points(qint64 i, qint64 count) const
{
    // The count is checked before memory is reserved for it. A negative one, which a signed count
    // word can give, is treated like a record that is too short.
    if (count < 0 || count > MetaLimits::MaxPoints || !record_->has(ParamsOffset + 2 * i, 4 * count))
        throw MetaRecord::Short{};
    QPolygonF result;
    result.reserve(count);
    for (qint64 k = 0; k < count; ++k)
        result.append(QPointF(w(i + 2 * k), w(i + 2 * k + 1)));
    return result;
}

void Player::select(qint64 index)
{
    // Selecting a region makes it the clipping region.
    if (const MetaRegion* region = regionAt(index))
        canvas_.selectClipRegion(region->rects, Gdi::RgnCopy);
    else
        canvas_.dc().select(objects_.at(index));
}

void Player::selectClipRegion(qint64 index)
{
    // An empty slot stands for no region: the clipping ends.
    if (const MetaRegion* region = regionAt(index))
        canvas_.selectClipRegion(region->rects, Gdi::RgnCopy);
    else if (std::holds_alternative<std::monostate>(objects_.at(index)))
        canvas_.selectClip({}, Gdi::RgnCopy);
}

// A creation stores its object as its last step, so when a field throws, no slot has been taken
// yet and the placeholder takes exactly the one that was due.
void Player::create(void (Player::*creation)())
{
    try {
        (this->*creation)();
    } catch (const MetaRecord::Short&) {
        objects_.putInFirstFree(MetaPlaceholder{});
    }
}

// The creations of pens, brushes, fonts and palettes: the logical structure is the parameters.
void Player::createPen()
{
    // The structure is handed over as a record of its own, so the reader's offsets count from its
    // first byte.
    objects_.putInFirstFree(MetaObjectReader::pen(record_->from(ParamsOffset), MetaObjectReader::Form::Wmf, canvas_));
}

void Player::createBrush()
{
    objects_.putInFirstFree(MetaObjectReader::brush(record_->from(ParamsOffset), MetaObjectReader::Form::Wmf, canvas_));
}

void Player::createFont()
{
    objects_.putInFirstFree(MetaObjectReader::font(record_->from(ParamsOffset), MetaObjectReader::Form::Wmf));
}

void Player::createPalette()
{
    objects_.putInFirstFree(MetaObjectReader::palette(record_->from(ParamsOffset)));
}

void Player::createPatternBrush()
{
    MetaBrush brush;
    brush.kind = MetaBrush::Pattern;
    // The bitmap starts after two parameter words, which are not read here.
    brush.pattern = MetaBitmap::decode(*record_, ParamsOffset + 4, ParamsOffset + 4);
    if (brush.pattern.isNull())
        brush.kind = MetaBrush::Solid;
    // A bitmap that could not be decoded leaves a solid brush in MetaBrush's default white, and
    // the slot is taken all the same.
    objects_.putInFirstFree(brush);
}

// The region object: a chain word, its type (6), an object count of two words, its size in
// bytes, the number of scans, the largest scan, the bounds (four words); then the scans, each
// the number of x coordinates (two per run), top and bottom, the runs as left and right, and
// the number again. Coordinates are logical units; right and bottom lie outside.
void Player::createRegion()
{
    // Word 5 is the number of scans; the bounds end at word 10, so the first scan starts at word
    // 11.
    const qint64 scans = uw(5);
    MetaRegion region;
    qint64 word = 11;
    for (qint64 i = 0; i < scans; ++i) {
        const qint64 coordinates = uw(word);
        const int top = w(word + 1);
        const int bottom = w(word + 2);
        // An odd count cannot be split into runs, and the limit bounds the rectangles over all
        // scans. Throwing makes create() store a placeholder instead of part of a region.
        if (coordinates % 2 || region.rects.size() + coordinates / 2 > MetaLimits::MaxRegionRects)
            throw MetaRecord::Short{};
        for (qint64 k = 0; k < coordinates; k += 2) {
            const int left = w(word + 3 + k);
            const int right = w(word + 4 + k);
            // Empty or reversed runs are left out without giving up the rest of the region.
            if (right > left && bottom > top)
                region.rects.append(QRect(left, top, right - left, bottom - top));
        }
        // The four extra words are the count, top, bottom and the repeated count: a scan with one
        // run has 2 coordinates and takes 6 words, so the next one starts at word 17.
        word += 4 + coordinates;
    }
    objects_.putInFirstFree(region);
}

void Player::polyPolygon()
{
    const qint64 count = uw(0);
    QList<QPolygonF> polygons;
    // The point counts of all polygons come first, then the points. With two polygons of 3 and 4
    // points, the points start at word 3 and at 3 + 2 * 3 = 9.
    qint64 next = 1 + count;
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 n = uw(1 + i);
        total += n;
        // points() limits a single polygon; this limits their sum. Beyond it nothing of the record
        // is drawn.
        if (total > MetaLimits::MaxPoints)
            return;
        polygons.append(points(next, n));
        next += 2 * n;
    }
    canvas_.polygons(polygons);
}

void Player::textOut()
{
    const qint64 count = w(0);
    if (count < 0)
        return;
    const QByteArrayView text(record_->at(ParamsOffset + 2, count), count);
    // The text is padded to whole words and the reference point follows it: 5 characters take 3
    // words, so the point is at word 4.
    const qint64 after = 1 + (count + 1) / 2;
    canvas_.narrowText(point(after), text, 0, QRectF(), {});
}

void Player::extTextOut()
{
    const QPointF reference = point(0);
    const qint64 count = w(2);
    const int options = uw(3);
    if (count < 0)
        return;
    qint64 word = 4;
    QRectF box;
    // The rectangle is in the record just when one of these options is set, and the text moves
    // back by four words with it. Its order is left, top, right, bottom, unlike that read by
    // box().
    if (options & (Gdi::EtoOpaque | Gdi::EtoClipped)) {
        box = QRectF(QPointF(w(4), w(5)), QPointF(w(6), w(7)));
        word += 4;
    }
    const QByteArrayView text(record_->at(ParamsOffset + 2 * word, count), count);
    word += (count + 1) / 2;
    QList<double> dx;
    // The advances are optional. They are taken when the whole list fits in the record; otherwise
    // dx stays empty and the text keeps the font's own spacing. For 3 characters without a
    // rectangle, the text is at word 4 and the advances at 4 + 2 = 6.
    if (record_->has(ParamsOffset + 2 * word, 2 * count)) {
        for (qint64 i = 0; i < count; ++i)
            dx.append(w(word + i));
    }
    canvas_.narrowText(reference, text, options, box, dx);
}

// The blits with a DIB: first is the word of the source height, followed by source width,
// source y, source x, destination height, width, y and x; the DIB starts at word dibWord.
void Player::stretchDib(qint64 first, qint64 dibWord, bool withUsage)
{
    const quint32 rop = dw(0);
    // The usage word exists in just one of the two layouts; where it is missing, word 2 is already
    // the source height.
    if (withUsage && uw(2) != Gdi::DibRgbColors)
        return; // colours given as palette indices
    const QImage image = MetaBitmap::decode(*record_, ParamsOffset + 2 * dibWord, ParamsOffset + 2 * dibWord);
    if (image.isNull())
        return;
    const QRectF source = MetaBitmap::sourceRect(*record_, ParamsOffset + 2 * dibWord, image, w(first + 3), w(first + 2),
                                                 w(first + 1), w(first));
    // The words run height, width, y, x, so they are read backwards to give x, y, width, height.
    const QRectF dest(w(first + 7), w(first + 6), w(first + 5), w(first + 4));
    canvas_.image(dest, image, source, rop);
}

void Player::play(quint16 function, const MetaRecord& record)
{
    // Must be set before any case runs, since all the parameter readers go through it.
    record_ = &record;
    MetaDc& dc = canvas_.dc();
    // Counts the three words of size and function too, as the tests for blits without a bitmap
    // expect.
    const qint64 words = record.size() / 2;
    switch (function) {
    case SaveDc: canvas_.save(); break;
    case RestoreDc:
        canvas_.restore(w(0));
        // The window is part of the device context, so a restore may have changed it.
        updateMapping();
        break;
    case SetBkMode: dc.bkOpaque = uw(0) == Gdi::Opaque; break;
    // Needs no updateMapping(), because windowOnto() ignores the mode.
    case SetMapMode: dc.mapping.setMode(uw(0)); break;
    case SetRop2: dc.rop2 = uw(0); break;
    case SetPolyFillMode: dc.fillRule = uw(0) == Gdi::Winding ? Qt::WindingFill : Qt::OddEvenFill; break;
    case SetTextAlign: dc.textAlign = uw(0); break;
    case SetBkColor: dc.bkColor = canvas_.color(dw(0)); break;
    case SetTextColor: dc.textColor = canvas_.color(dw(0)); break;
    case SetWindowOrg:
        dc.mapping.setWindowOrg(point(0));
        updateMapping();
        break;
    case SetWindowExt:
        // Forced, as the window extent counts here in every mapping mode.
        dc.mapping.setWindowExt(QSizeF(w(1), w(0)), true);
        updateMapping();
        break;
    case OffsetWindowOrg:
        dc.mapping.setWindowOrg(dc.mapping.windowOrg() + point(0));
        updateMapping();
        break;
    case ScaleWindowExt: {
        const QSizeF ext = dc.mapping.windowExt();
        // The words are y denominator, y numerator, x denominator, x numerator: a width of 1000
        // with w(3) = 1 and w(2) = 2 becomes 500. If either denominator is 0, neither axis
        // changes.
        if (w(0) != 0 && w(2) != 0)
            dc.mapping.setWindowExt(QSizeF(ext.width() * w(3) / w(2), ext.height() * w(1) / w(0)), true);
        updateMapping();
        break;
    }
    case CreatePenIndirect: create(&Player::createPen); break;
    case CreateBrushIndirect: create(&Player::createBrush); break;
    case CreateFontIndirect: create(&Player::createFont); break;
    case CreatePalette: create(&Player::createPalette); break;
    case DibCreatePatternBrush: create(&Player::createPatternBrush); break;
    // Its bitmap is not read, but the slot must be taken to keep later indices right.
    case CreatePatternBrush: objects_.putInFirstFree(MetaPlaceholder{}); break;
    case CreateRegion: create(&Player::createRegion); break;
    case SelectObject: select(uw(0)); break;
    case SelectPalette: select(uw(0)); break;
    // The freed slot goes to a later creation once it is the lowest empty one, which is how WMF
    // indices are reused.
    case DeleteObject: objects_.remove(uw(0)); break;
    case MoveTo: canvas_.moveTo(point(0)); break;
    case LineTo: canvas_.lineTo(point(0)); break;
    case Rectangle: canvas_.rectangle(box(0)); break;
    case Ellipse: canvas_.ellipse(box(0)); break;
    // The corner's height and width come first, so the box starts at word 2.
    case RoundRect: canvas_.roundRect(box(2), QSizeF(w(1), w(0))); break;
    // The end point is stored first, then the start point, then the box; the calls pass start
    // before end.
    case Arc: canvas_.arc(box(4), point(2), point(0), MetaCanvas::Open); break;
    case Pie: canvas_.arc(box(4), point(2), point(0), MetaCanvas::Pie); break;
    case Chord: canvas_.arc(box(4), point(2), point(0), MetaCanvas::Chord); break;
    case Polygon: canvas_.polygons({points(1, w(0))}); break;
    case Polyline: canvas_.polyline(points(1, w(0))); break;
    case PolyPolygon: polyPolygon(); break;
    // The colour takes words 0 and 1, the point words 2 and 3.
    case SetPixel: canvas_.setPixel(point(2), canvas_.color(dw(0))); break;
    case PatBlt: canvas_.patBlt(QRectF(w(5), w(4), w(3), w(2)), dw(0)); break;
    case IntersectClipRect: canvas_.intersectClip(box(0)); break;
    case ExcludeClipRect: canvas_.excludeClip(box(0)); break;
    case OffsetClipRgn: canvas_.offsetClip(point(0)); break;
    case SelectClipRegion: selectClipRegion(uw(0)); break;
    case FillRegion:
        // Both slots must hold the right kind, or the record draws nothing.
        if (const MetaRegion* region = regionAt(uw(0)); region && brushAt(uw(1)))
            canvas_.fillRegion(region->rects, *brushAt(uw(1)));
        break;
    case FrameRegion:
        if (const MetaRegion* region = regionAt(uw(0)); region && brushAt(uw(1)))
            canvas_.frameRegion(region->rects, *brushAt(uw(1)), QSizeF(w(3), w(2)));
        break;
    case PaintRegion:
        // Names no brush of its own and fills with the one currently selected.
        if (const MetaRegion* region = regionAt(uw(0)))
            canvas_.fillRegion(region->rects, dc.brush);
        break;
    case InvertRegion:
        if (const MetaRegion* region = regionAt(uw(0)))
            canvas_.invertRegion(region->rects);
        break;
    case TextOut: textOut(); break;
    case ExtTextOut: extTextOut(); break;
    // Words 0 and 1 are the raster operation and word 2 the colour usage, so the source starts at
    // word 3 and, eight words later, the bitmap at 11.
    case StretchDib: stretchDib(3, 11, true); break;
    case DibStretchBlt:
        // Without a bitmap the record is a pattern blit, one reserved word before the destination.
        if (words == 3 + (DibStretchBlt >> 8))
            canvas_.patBlt(QRectF(w(10), w(9), w(8), w(7)), dw(0));
        else
            stretchDib(2, 10, false);
        break;
    case DibBitBlt:
        // The function's high byte is the number of parameter words in the form without a bitmap:
        // 0x0940 gives 9, and with the 3 words of size and function the record has 12.
        if (words == 3 + (DibBitBlt >> 8)) {
            canvas_.patBlt(QRectF(w(8), w(7), w(6), w(5)), dw(0));
        } else {
            // With a bitmap there is no reserved word, so the destination is at words 4 to 7 and
            // the bitmap at word 8, byte 16 of the parameters.
            const QImage image = MetaBitmap::decode(record, ParamsOffset + 16, ParamsOffset + 16);
            if (!image.isNull()) {
                // The record has one size for both rectangles, so w(5) and w(4) serve the source
                // as well as the destination.
                const QRectF source = MetaBitmap::sourceRect(record, ParamsOffset + 16, image, w(3), w(2), w(5), w(4));
                canvas_.image(QRectF(w(7), w(6), w(5), w(4)), image, source, dw(0));
            }
        }
        break;
    case SetDibToDev: {
        if (uw(0) != Gdi::DibRgbColors)
            break;
        const QImage image = MetaBitmap::decode(record, ParamsOffset + 18, ParamsOffset + 18);
        if (!image.isNull()) {
            const QRectF source = MetaBitmap::sourceRect(record, ParamsOffset + 18, image, w(4), w(3), w(6), w(5));
            // The record carries no raster operation, so the image is simply copied.
            canvas_.image(QRectF(w(8), w(7), w(6), w(5)), image, source, Gdi::RopSrcCopy);
        }
        break;
    }
    default: break;
    }
}

} // namespace

namespace WmfPlayer {

void play(const WmfReader::Header& header, const uchar* bytes, qint64 size, QPainter& painter, const QRectF& frame,
          const QRect& clipRect)
{
    // The player lives for a single call, so objects and device context start fresh each time a
    // metafile is played.
    Player player(header, painter, frame, clipRect);
    WmfReader::Records records(bytes, size);
    playRecords<quint16>(records, player);
}

} // namespace WmfPlayer
