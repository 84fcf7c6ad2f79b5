/*
 * Plays the records of an enhanced metafile onto a painter. EmfPlayer::play() works out how the
 * picture's frame on the reference device maps to the destination, then lets playRecords() feed
 * the records one after another to a Player. Player::play() picks the handler by record type;
 * handlers read fields at fixed offsets from the current record, change the device context or the
 * object table, or draw through the canvas. Changes to the world transform or the page mapping
 * reach the canvas through updateMapping(), so later drawing depends on the records before it.
 */
#include "formats/metafile/player/emfplayer.h"

#include "formats/metafile/emfreader.h"
#include "formats/metafile/gdiconstants.h"
#include "formats/metafile/metalimits.h"
#include "formats/metafile/player/metabitmap.h"
#include "formats/metafile/player/metacanvas.h"
#include "formats/metafile/player/metaobjectreader.h"
#include "imaging/rasterdraw.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace {

// Record types, named as the format names them.
enum Type : quint32 {
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetRop2 = 20,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    SelectPalette = 48,
    CreatePalette = 49,
    LineTo = 54,
    ArcTo = 55,
    SetArcDirection = 57,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    SelectClipPath = 67,
    AbortPath = 68,
    FillRgn = 71,
    FrameRgn = 72,
    InvertRgn = 73,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    SmallTextOut = 108,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
};

// 96 pixels to the inch, about 3.78 to the millimetre; stands in for an axis whose size in the
// header is not positive.
constexpr double DefaultPxPerMm = 96 / 25.4;
// Entries beyond this many are ignored. The limit is even, so a pattern cut here needs no padding
// in extCreatePen().
constexpr qint64 MaxPenDashes = 16;

// The stock objects that a metafile selects by index with Gdi::StockObjectFlag set.
MetaObject stockObject(quint32 index)
{
    auto brush = [](MetaBrush::Kind kind, QColor color) {
        MetaBrush b;
        b.kind = kind;
        b.color = color;
        return b;
    };
    auto pen = [](int style, QColor color) {
        MetaPen p;
        p.style = style;
        p.color = color;
        return p;
    };
    switch (index) {
    case Gdi::WhiteBrush: return brush(MetaBrush::Solid, Qt::white);
    case Gdi::LtGrayBrush: return brush(MetaBrush::Solid, QColor(0xC0, 0xC0, 0xC0));
    case Gdi::GrayBrush: return brush(MetaBrush::Solid, QColor(0x80, 0x80, 0x80));
    case Gdi::DkGrayBrush: return brush(MetaBrush::Solid, QColor(0x40, 0x40, 0x40));
    case Gdi::BlackBrush: return brush(MetaBrush::Solid, Qt::black);
    case Gdi::NullBrush: return brush(MetaBrush::Null, Qt::black);
    case Gdi::WhitePen: return pen(Gdi::PsSolid, Qt::white);
    case Gdi::BlackPen: return pen(Gdi::PsSolid, Qt::black);
    case Gdi::NullPen: return pen(Gdi::PsNull, Qt::black);
    // The palette and the stock fonts are not told apart further: each answers a
    // default-constructed object.
    case Gdi::DefaultPalette: return MetaPalette{};
    case Gdi::OemFixedFont: case Gdi::AnsiFixedFont: case Gdi::AnsiVarFont: case Gdi::SystemFont:
    case Gdi::DeviceDefaultFont: case Gdi::SystemFixedFont: case Gdi::DefaultGuiFont: return MetaFont{};
    // An unknown index answers the empty alternative, which brushAt() reports as no brush.
    default: return std::monostate{};
    }
}

// Carries what lasts from record to record: the canvas with its device context, and the table of
// created objects. One Player serves one playback, and a record that is skipped leaves behind
// whatever it had changed before it failed.
class Player {
public:
    Player(const EmfReader::Header& header, QPainter& painter, const QTransform& deviceToDest, const QRect& clipRect,
           QSizeF pxPerMm)
        : canvas_(painter, clipRect, deviceToDest), objects_(header.handles), pxPerMm_(pxPerMm)
    {
        // The canvas needs a logical-to-device transform before the first record, as a metafile
        // may draw without setting any mapping. canvas_ and pxPerMm_ are already initialised here.
        updateMapping();
    }

    bool exhausted() const { return canvas_.exhausted(); }
    void play(quint32 type, const MetaRecord& record);

private:
    QPointF point32(qint64 offset) const { return QPointF(record_->i32(offset), record_->i32(offset + 4)); }
    QSizeF size32(qint64 offset) const { return QSizeF(record_->i32(offset), record_->i32(offset + 4)); }
    // The corners stay in recorded order, so a box from (10, 0) to (4, 5) has a width of -6;
    // whoever takes it must cope with negative sizes.
    QRectF box(qint64 offset) const { return QRectF(point32(offset), point32(offset + 8)); }
    QPolygonF points(qint64 offset, qint64 count, bool wide) const;
    QTransform xform(qint64 offset) const;

    // Combines the two steps from logical units to device pixels: Qt applies the left factor
    // first, so a point goes through the world transform and then the page mapping. The canvas
    // gets the product, not the parts, hence this must run after each change to either of them.
    void updateMapping()
    {
        const MetaDc& dc = canvas_.dc();
        canvas_.setLogicalToDevice(dc.world * dc.mapping.pageTransform(pxPerMm_));
    }
    // The object of the object table at index, or the stock object it names.
    MetaObject objectAt(quint32 index) const
    {
        // The flag separates two index ranges: with it set, the rest of the number names a stock
        // object and the table is not consulted.
        return index & Gdi::StockObjectFlag ? stockObject(index & ~Gdi::StockObjectFlag) : objects_.at(index);
    }
    void select(quint32 index);
    void poly(quint32 type, bool wide);
    void polyPoly(quint32 type, bool wide);
    void modifyWorld();
    void createPen();
    void extCreatePen();
    void createBrush();
    void createPatternBrush();
    void createFont();
    void createPalette();
    // The rectangles of the RegionData at offset: a 32-byte header (its size, its type, the
    // number of rectangles, their bytes, the bounds), then the rectangles as four i32 each.
    QList<QRect> regionRects(qint64 offset) const;
    // The brush at index of the object table or of the stock objects; none for another kind.
    std::optional<MetaBrush> brushAt(quint32 index) const;
    void regionRecord(quint32 type);
    void selectClipRegion();
    QString wideChars(qint64 offset, qint64 count) const;
    QByteArrayView narrowChars(qint64 offset, qint64 count) const
    {
        return QByteArrayView(record_->at(offset, count), count);
    }
    void text(bool wide);
    void smallText();
    void gradientFill();
    void blit(quint32 type);
    void blend(quint32 type);

    MetaCanvas canvas_;
    MetaObjectTable objects_;
    QSizeF pxPerMm_;
    // The record being played, set by play() for the helpers that take only offsets. It points at
    // the caller's record and must not be used once play() has returned.
    const MetaRecord* record_ = nullptr;
};

// Reads count points of two i32 (wide) or two i16 each. Throws Short, which skips the whole
// record, when the count exceeds the limit or the points do not fit.
QPolygonF Player::points(qint64 offset, qint64 count, bool wide) const
{
    const qint64 pointBytes = wide ? 8 : 4;
    // The count is checked before it is multiplied and before memory is reserved, so a huge count
    // in a short record costs nothing.
    if (count < 0 || count > MetaLimits::MaxPoints || !record_->has(offset, count * pointBytes))
        throw MetaRecord::Short{};
    QPolygonF result;
    result.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = offset + i * pointBytes;
        if (wide)
            result.append(point32(at));
        else
            result.append(QPointF(record_->i16(at), record_->i16(at + 2)));
    }
    return result;
}

QTransform Player::xform(qint64 offset) const
{
    double m[6];
    for (int i = 0; i < 6; ++i)
        m[i] = record_->f32(offset + 4 * i);
    // The six floats stand in the order that QTransform takes: the four of the matrix row by row,
    // then the shift.
    return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// Tells whether a transform is finite and can be inverted. The determinant is tested for
// finiteness too, because the product of large finite elements can overflow.
bool usableTransform(const QTransform& t)
{
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), t.determinant()};
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return t.determinant() != 0;
}

void Player::select(quint32 index)
{
    // Pens, brushes, fonts and palettes take this one way; the kind of object found at the index,
    // not the record's type, says what is selected.
    canvas_.dc().select(objectAt(index));
}

// The five shapes made of one list of points share a layout: bounds at 8, the count at 24, the
// points from 28. The 16-bit types differ in the size of a point alone, so each pair ends in the
// same canvas call.
void Player::poly(quint32 type, bool wide)
{
    const QPolygonF p = points(28, record_->u32(24), wide);
    switch (type) {
    case PolyBezier: case PolyBezier16: canvas_.polyBezier(p); break;
    case Polygon: case Polygon16: canvas_.polygons({p}); break;
    case Polyline: case Polyline16: canvas_.polyline(p); break;
    case PolyBezierTo: case PolyBezierTo16: canvas_.polyBezierTo(p); break;
    default: canvas_.polylineTo(p); break;
    }
}

// Reads several polygons or polylines: their number at 24, the total of points at 28, one count
// for each from 32, then the points of all in a row. Nothing is drawn until the whole record has
// been read, so a bad count drops the record rather than half of it.
void Player::polyPoly(quint32 type, bool wide)
{
    const qint64 count = record_->u32(24);
    const qint64 total = record_->u32(28);
    if (count > MetaLimits::MaxPoints || total > MetaLimits::MaxPoints || !record_->has(32, 4 * count))
        return;
    // With two wide shapes of 3 and 4 points, the points begin at 32 + 8 = 40, and those of the
    // second shape at 40 + 3 * 8 = 64.
    qint64 at = 32 + 4 * count;
    qint64 sum = 0;
    QList<QPolygonF> polys;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 n = record_->u32(32 + 4 * i);
        sum += n;
        // The single counts may not add up to more than the stated total, which keeps the sum
        // within MaxPoints even where many shapes are listed. A smaller sum is accepted.
        if (sum > total)
            return;
        polys.append(points(at, n, wide));
        at += n * (wide ? 8 : 4);
    }
    if (type == PolyPolygon || type == PolyPolygon16)
        canvas_.polygons(polys);
    else
        canvas_.polylines(polys);
}

// Combines the record's matrix, at 8 to 31, with the current world transform as the mode at 32
// says. The caller runs updateMapping() afterwards.
void Player::modifyWorld()
{
    const QTransform x = xform(8);
    QTransform& world = canvas_.dc().world;
    QTransform result;
    switch (record_->u32(32)) {
    case Gdi::MwtIdentity: result = QTransform(); break;
    // A left multiplication applies the record's matrix before the old world transform, a right
    // multiplication after it. For a shift by 5 and a world scale of 2, x = 1 becomes 12 in the
    // first case and 7 in the second.
    case Gdi::MwtLeftMultiply: result = x * world; break;
    case Gdi::MwtRightMultiply: result = world * x; break;
    case Gdi::MwtSet: result = x; break;
    default: return;
    }
    // Repeated multiplication can overflow or collapse to a singular matrix; the last usable world
    // transform then stays in force.
    if (usableTransform(result))
        world = result;
}

// The creations of pens, brushes, fonts and palettes: the object's index, then its logical
// structure.
void Player::createPen()
{
    // from(12) drops the type, the size and the index, so that the reader's offsets count from the
    // logical structure. A record too short for it throws before put() is reached, and the table's
    // slot keeps what it held.
    objects_.put(record_->u32(8), MetaObjectReader::pen(record_->from(12), MetaObjectReader::Form::Emf, canvas_));
}

// Builds a pen from the extended form, whose style word packs the line style, the end cap, the
// join and the geometric flag, each taken out by its own mask. Caps and joins that are not named
// here become round.
void Player::extCreatePen()
{
    const quint32 style = record_->u32(28);
    MetaPen pen;
    pen.style = int(style & Gdi::PsStyleMask);
    const bool geometric = style & Gdi::PsGeometric;
    // A pen without the geometric flag gets width 0, whatever width the record holds.
    pen.width = geometric ? record_->u32(32) : 0;
    if (record_->u32(36) == Gdi::BsNull) // a null brush draws nothing
        pen.style = Gdi::PsNull;
    pen.color = canvas_.color(record_->u32(40));
    switch (style & Gdi::PsEndcapMask) {
    case Gdi::PsEndcapSquare: pen.cap = Qt::SquareCap; break;
    case Gdi::PsEndcapFlat: pen.cap = Qt::FlatCap; break;
    default: pen.cap = Qt::RoundCap;
    }
    switch (style & Gdi::PsJoinMask) {
    case Gdi::PsJoinBevel: pen.join = Qt::BevelJoin; break;
    case Gdi::PsJoinMiter: pen.join = Qt::MiterJoin; break;
    default: pen.join = Qt::RoundJoin;
    }
    if (pen.style == Gdi::PsUserStyle) {
        const qint64 entries = std::min<qint64>(record_->u32(48), MaxPenDashes);
        // Qt counts dashes in pen widths, the record in lengths: an entry of 12 for a pen of width
        // 4 becomes 3. Width 0 divides by 1 instead, and an entry shorter than one pen width is
        // raised to 1.
        const double unit = pen.width > 0 ? pen.width : 1;
        for (qint64 i = 0; i < entries; ++i)
            pen.dashes.append(std::max(1.0, record_->u32(52 + 4 * i) / unit));
        // Qt's dash patterns are pairs of dash and gap, so an odd list is filled up by repeating
        // its last entry: 3, 1, 2 becomes 3, 1, 2, 2.
        if (pen.dashes.size() % 2)
            pen.dashes.append(pen.dashes.last());
    }
    objects_.put(record_->u32(8), pen);
}

void Player::createBrush()
{
    objects_.put(record_->u32(8), MetaObjectReader::brush(record_->from(12), MetaObjectReader::Form::Emf, canvas_));
}

void Player::createPatternBrush()
{
    MetaBrush brush;
    brush.kind = MetaBrush::Pattern;
    // The offsets of the bitmap's header and of its bits count from the start of the record, so
    // the whole record is passed and not a part of it.
    brush.pattern = MetaBitmap::decode(*record_, record_->u32(16), record_->u32(24));
    // Where no bitmap came out, the slot still gets a brush, a solid one in the default colour of
    // MetaBrush, so that selecting the index finds an object of the expected kind.
    if (brush.pattern.isNull())
        brush.kind = MetaBrush::Solid;
    objects_.put(record_->u32(8), brush);
}

void Player::createFont()
{
    objects_.put(record_->u32(8), MetaObjectReader::font(record_->from(12), MetaObjectReader::Form::Emf));
}

void Player::createPalette()
{
    objects_.put(record_->u32(8), MetaObjectReader::palette(record_->from(12)));
}

// Reads the rectangles with their corners put in order, leaving out empty ones and those with a
// side of 2^30 or more. Throws Short when there are too many or they run past the record.
QList<QRect> Player::regionRects(qint64 offset) const
{
    const qint64 count = record_->u32(offset + 8);
    const qint64 first = offset + 32;
    if (count > MetaLimits::MaxRegionRects || !record_->has(first, 16 * count))
        throw MetaRecord::Short{};
    QList<QRect> rects;
    rects.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = first + 16 * i;
        // Held in 64 bits, because the difference of two 32-bit coordinates can exceed an int. The
        // right and bottom edges are exclusive: left 10 and right 30 make a width of 20.
        const qint64 left = std::min(record_->i32(at), record_->i32(at + 8));
        const qint64 right = std::max(record_->i32(at), record_->i32(at + 8));
        const qint64 top = std::min(record_->i32(at + 4), record_->i32(at + 12));
        const qint64 bottom = std::max(record_->i32(at + 4), record_->i32(at + 12));
        if (right > left && bottom > top && right - left < 1 << 30 && bottom - top < 1 << 30)
            rects.append(QRect(int(left), int(top), int(right - left), int(bottom - top)));
    }
    return rects;
}

std::optional<MetaBrush> Player::brushAt(quint32 index) const
{
    const MetaObject object = objectAt(index);
    // An index may hold a pen, a font or nothing at all; such a region record then draws nothing.
    if (const auto* brush = std::get_if<MetaBrush>(&object))
        return *brush;
    return std::nullopt;
}

void Player::regionRecord(quint32 type)
{
    // Bounds, then the region's size in bytes; FILLRGN and FRAMERGN name a brush, FRAMERGN the
    // frame's width and height, before the region's data.
    switch (type) {
    // The bounds and the region's size end at 28. A brush index there moves the region's data to
    // 32, and the frame's width and height move it on to 40.
    case FillRgn:
        if (const std::optional<MetaBrush> brush = brushAt(record_->u32(28)))
            canvas_.fillRegion(regionRects(32), *brush);
        return;
    case FrameRgn:
        if (const std::optional<MetaBrush> brush = brushAt(record_->u32(28)))
            canvas_.frameRegion(regionRects(40), *brush, size32(32));
        return;
    case InvertRgn: canvas_.invertRegion(regionRects(28)); return;
    // PaintRgn names no brush and takes the one selected in the device context.
    default: canvas_.fillRegion(regionRects(28), canvas_.dc().brush); return;
    }
}

void Player::selectClipRegion()
{
    // Unlike the drawing of regions, the clip's rectangles are in the device's pixels.
    const qint64 dataBytes = record_->u32(8);
    const int mode = int(record_->u32(12));
    // A record without region data passes an empty list on, and the mode tells the canvas what
    // that means. The size is tested for zero only; regionRects() checks the data against the
    // record itself.
    canvas_.selectClip(dataBytes > 0 ? regionRects(16) : QList<QRect>(), mode);
}

QString Player::wideChars(qint64 offset, qint64 count) const
{
    // Checks the characters' whole range before the string reserves its memory, so the count needs
    // no other check here.
    const uchar* bytes = record_->at(offset, 2 * count);
    QString string;
    string.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        string.append(QChar(qFromLittleEndian<quint16>(bytes + 2 * i)));
    return string;
}

void Player::smallText()
{
    // The reference point, the count, the options, the graphics mode and two scales; then the
    // clipping rectangle unless ETO_NO_RECT says there is none, then the characters.
    const QPointF reference = point32(8);
    const qint64 count = record_->u32(16);
    const quint32 options = record_->u32(20);
    if (count > MetaLimits::MaxPoints)
        return;
    // These two flags describe the layout of this record and not how text is drawn, so they are
    // taken out before the options reach the canvas.
    int textOptions = int(options & ~(Gdi::EtoNoRect | Gdi::EtoSmallChars));
    QRectF rect;
    // Moves to 52 when a rectangle stands before the characters.
    qint64 offString = 36;
    if (options & Gdi::EtoNoRect) {
        // Without a rectangle there is nothing to fill or to clip to; left set, these options
        // would apply to the empty rect.
        textOptions &= ~(Gdi::EtoOpaque | Gdi::EtoClipped);
    } else {
        rect = box(36);
        offString += 16;
    }
    // Small characters take one byte each and are decoded by the canvas, the others are UTF-16.
    // The record has no advances, hence the empty list in both calls.
    if (options & Gdi::EtoSmallChars)
        canvas_.narrowText(reference, narrowChars(offString, count), textOptions, rect, {});
    else
        canvas_.text(reference, wideChars(offString, count), textOptions, rect, {});
}

void Player::gradientFill()
{
    // Bounds, the numbers of vertices and of rectangles or triangles, the mode; the vertices
    // (x, y, then red, green, blue and alpha of 16 bits), then the pieces as vertex indices,
    // two for a rectangle, three for a triangle.
    const qint64 vertexCount = record_->u32(24);
    const qint64 pieceCount = record_->u32(28);
    const quint32 mode = record_->u32(32);
    // The comparison relies on the triangle mode being the highest of the modes. Limiting both
    // counts keeps the sizes computed below far from overflow.
    if (mode > Gdi::GradientFillTriangle || vertexCount > MetaLimits::MaxPoints || pieceCount > MetaLimits::MaxPoints)
        return;
    const qint64 indices = mode == Gdi::GradientFillTriangle ? 3 : 2;
    // For two vertices and one rectangle the pieces begin at 36 + 32 = 68, and the data checked
    // below ends with the second index at 76.
    const qint64 firstPiece = 36 + 16 * vertexCount;
    if (!record_->has(36, 16 * vertexCount + 4 * indices * pieceCount))
        throw MetaRecord::Short{};
    QList<MetaCanvas::GradientVertex> vertices;
    vertices.reserve(vertexCount);
    for (qint64 i = 0; i < vertexCount; ++i) {
        const qint64 at = 36 + 16 * i;
        // GDI draws with the high byte of each 16-bit channel; alpha is not drawn.
        vertices.append({point32(at), QColor(record_->u16(at + 8) >> 8, record_->u16(at + 10) >> 8,
                                             record_->u16(at + 12) >> 8)});
    }
    // One record can hold up to MaxPoints pieces, so exhaustion is asked for here too and not just
    // between records.
    for (qint64 i = 0; i < pieceCount && !canvas_.exhausted(); ++i) {
        quint32 v[3] = {0, 0, 0};
        bool valid = true;
        for (qint64 k = 0; k < indices; ++k) {
            v[k] = record_->u32(firstPiece + 4 * (indices * i + k));
            // A piece that names a vertex outside the list is left out by itself; the pieces after
            // it are still drawn.
            valid = valid && v[k] < vertexCount;
        }
        if (!valid)
            continue;
        if (mode == Gdi::GradientFillTriangle)
            canvas_.gradientTriangle(vertices[v[0]], vertices[v[1]], vertices[v[2]]);
        else
            canvas_.gradientRect(vertices[v[0]], vertices[v[1]], mode == Gdi::GradientFillRectV);
    }
}

// Draws 8-bit or 16-bit text with optional advances. The offsets of the characters and of the
// advances are stored in the record and count from its start.
void Player::text(bool wide)
{
    const QPointF reference = point32(36);
    const qint64 count = record_->u32(44);
    const qint64 offString = record_->u32(48);
    const int options = int(record_->u32(52));
    const QRectF rect = box(56);
    const qint64 offDx = record_->u32(72);
    if (count > MetaLimits::MaxPoints)
        return;
    QList<double> dx;
    // Advances that are missing or do not fit leave dx empty, and the text is still drawn.
    // Characters that do not fit throw Short and skip the record.
    if (offDx > 0 && record_->has(offDx, 4 * count)) {
        for (qint64 i = 0; i < count; ++i)
            dx.append(record_->i32(offDx + 4 * i));
    }
    // The advances are one for each character of 16 bits, or for each byte of 8-bit text.
    if (wide)
        canvas_.text(reference, wideChars(offString, count), options, rect, dx);
    else
        canvas_.narrowText(reference, narrowChars(offString, count), options, rect, dx);
}

// Draws the four bitmap records without blending, which fall into two layouts. Bitmaps with
// colours other than plain RGB values are passed over, as are those that decode to nothing.
void Player::blit(quint32 type)
{
    switch (type) {
    case BitBlt:
    case StretchBlt: {
        const QRectF dest(point32(24), size32(32));
        const quint32 rop = record_->u32(40);
        // A bitmap header of size 0 means there is no source: the operation works with the brush
        // and the destination alone, and the bitmap fields below are not read.
        if (record_->u32(88) == 0) {
            canvas_.patBlt(dest, rop);
            return;
        }
        if (record_->u32(80) != Gdi::DibRgbColors)
            return;
        const qint64 header = record_->u32(84);
        const QImage image = MetaBitmap::decode(*record_, header, record_->u32(92));
        if (image.isNull())
            return;
        // BitBlt does not scale, so its source is as large as its destination; the source size at
        // 100 belongs to the longer StretchBlt record.
        const QSizeF sourceSize = type == StretchBlt ? size32(100) : dest.size();
        const QPointF sourceAt = point32(44);
        canvas_.image(dest, image,
                      MetaBitmap::sourceRect(*record_, header, image, sourceAt.x(), sourceAt.y(), sourceSize.width(),
                                             sourceSize.height()),
                      rop);
        return;
    }
    case SetDiBitsToDevice:
    case StretchDiBits: {
        if (record_->u32(64) != Gdi::DibRgbColors)
            return;
        const qint64 header = record_->u32(48);
        const QImage image = MetaBitmap::decode(*record_, header, record_->u32(56));
        if (image.isNull())
            return;
        const QPointF sourceAt = point32(32);
        const QSizeF sourceSize = size32(40);
        // SetDiBitsToDevice copies unscaled and has no raster operation, so the fields at 68 and
        // 72 are read as such for StretchDiBits alone.
        const QSizeF destSize = type == StretchDiBits ? size32(72) : sourceSize;
        const quint32 rop = type == StretchDiBits ? record_->u32(68) : Gdi::RopSrcCopy;
        canvas_.image(QRectF(point32(24), destSize), image,
                      MetaBitmap::sourceRect(*record_, header, image, sourceAt.x(), sourceAt.y(), sourceSize.width(),
                                             sourceSize.height()),
                      rop);
        return;
    }
    default: return;
    }
}

// A decoded DIB whose fourth byte is alpha with its colours already multiplied by it, as
// AlphaBlend takes it; a colour above its alpha is held at it.
QImage premultiplied(const QImage& image)
{
    // Any other format is returned as it is, since there is no alpha byte to interpret.
    if (image.format() != QImage::Format_ARGB32)
        return image;
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(from[x]);
            // The colours are taken over without multiplying, only limited, because Qt's
            // premultiplied format requires each of them to be at most alpha: red 180 with alpha
            // 100 becomes 100.
            to[x] = qRgba(std::min(qRed(from[x]), a), std::min(qGreen(from[x]), a), std::min(qBlue(from[x]), a), a);
        }
    }
    return result;
}

void Player::blend(quint32 type)
{
    // The layout of EMR_STRETCHBLT, the raster operation's place taken by the blend function
    // (ALPHABLEND) or the transparent colour (TRANSPARENTBLT).
    const QRectF dest(point32(24), size32(32));
    const quint32 parameter = record_->u32(40);
    if (record_->u32(80) != Gdi::DibRgbColors)
        return;
    const qint64 header = record_->u32(84);
    // The blend function is packed in the 32 bits: the operation in the lowest byte, the constant
    // alpha in the third, the alpha format in the highest. 0x01800000 means source over, a
    // constant alpha of 128 / 255, about 0.5, and alpha of the bitmap's own.
    const bool ownAlpha = type == AlphaBlend && (parameter >> 24) == Gdi::AcSrcAlpha;
    // The fourth byte of a pixel counts as alpha only where the blend function says so; otherwise
    // it is ignored, as it may hold anything.
    const QImage image = MetaBitmap::decode(*record_, header, record_->u32(92),
                                            ownAlpha ? DibDecoder::Alpha::Kept : DibDecoder::Alpha::Ignored);
    if (image.isNull())
        return;
    const QPointF sourceAt = point32(44);
    const QSizeF sourceSize = size32(100);
    const QRectF source = MetaBitmap::sourceRect(*record_, header, image, sourceAt.x(), sourceAt.y(), sourceSize.width(),
                                                 sourceSize.height());
    if (type == TransparentBlt) {
        // Here the parameter is a colour: pixels that match it turn transparent, and the rest is
        // painted as a plain copy.
        canvas_.image(dest, RasterDraw::withColorKey(image, canvas_.color(parameter).rgb()), source, Gdi::RopSrcCopy);
        return;
    }
    if ((parameter & 0xFF) != Gdi::AcSrcOver)
        return;
    canvas_.blendImage(dest, premultiplied(image), source, ((parameter >> 16) & 0xFF) / 255.0);
}

// Plays one record. A field beyond the record's end throws Short out of here, and playRecords()
// goes on with the next record.
void Player::play(quint32 type, const MetaRecord& record)
{
    record_ = &record;
    MetaDc& dc = canvas_.dc();
    switch (type) {
    // The flag tells points of 32-bit coordinates from those of 16 bits.
    case PolyBezier: case Polygon: case Polyline: case PolyBezierTo: case PolylineTo: poly(type, true); break;
    case PolyBezier16: case Polygon16: case Polyline16: case PolyBezierTo16: case PolylineTo16: poly(type, false); break;
    case PolyPolyline: case PolyPolygon: polyPoly(type, true); break;
    case PolyPolyline16: case PolyPolygon16: polyPoly(type, false); break;
    // The setters change the mapping of the device context alone; without updateMapping() the
    // canvas would go on drawing with the old transform.
    case SetWindowExtEx: dc.mapping.setWindowExt(size32(8)); updateMapping(); break;
    case SetWindowOrgEx: dc.mapping.setWindowOrg(point32(8)); updateMapping(); break;
    case SetViewportExtEx: dc.mapping.setViewportExt(size32(8)); updateMapping(); break;
    case SetViewportOrgEx: dc.mapping.setViewportOrg(point32(8)); updateMapping(); break;
    case ScaleViewportExtEx:
        dc.mapping.scaleViewportExt(record.i32(8), record.i32(12), record.i32(16), record.i32(20));
        updateMapping();
        break;
    case ScaleWindowExtEx:
        dc.mapping.scaleWindowExt(record.i32(8), record.i32(12), record.i32(16), record.i32(20));
        updateMapping();
        break;
    case SetMapMode: dc.mapping.setMode(int(record.u32(8))); updateMapping(); break;
    case SetWorldTransform: {
        const QTransform x = xform(8);
        // An unusable matrix is ignored and the previous world transform stays.
        if (usableTransform(x))
            dc.world = x;
        updateMapping();
        break;
    }
    case ModifyWorldTransform: modifyWorld(); updateMapping(); break;
    case SaveDc: canvas_.save(); break;
    // Restoring can bring back another world transform and mapping, so the product is computed
    // anew. updateMapping() asks the canvas for its context again instead of using dc, which was
    // taken before the restore.
    case RestoreDc: canvas_.restore(record.i32(8)); updateMapping(); break;
    // Any mode other than opaque counts as transparent.
    case SetBkMode: dc.bkOpaque = record.u32(8) == Gdi::Opaque; break;
    case SetRop2: dc.rop2 = int(record.u32(8)); break;
    case SetPolyFillMode: dc.fillRule = record.u32(8) == Gdi::Winding ? Qt::WindingFill : Qt::OddEvenFill; break;
    case SetTextAlign: dc.textAlign = int(record.u32(8)); break;
    case SetTextColor: dc.textColor = canvas_.color(record.u32(8)); break;
    case SetBkColor: dc.bkColor = canvas_.color(record.u32(8)); break;
    case SetArcDirection: dc.arcClockwise = record.u32(8) == Gdi::AdClockwise; break;
    case SelectObject: select(record.u32(8)); break;
    case SelectPalette: select(record.u32(8)); break;
    case DeleteObject: objects_.remove(record.u32(8)); break;
    case CreatePen: createPen(); break;
    case ExtCreatePen: extCreatePen(); break;
    case CreateBrushIndirect: createBrush(); break;
    case CreateMonoBrush: case CreateDibPatternBrushPt: createPatternBrush(); break;
    case ExtCreateFontIndirectW: createFont(); break;
    case CreatePalette: createPalette(); break;
    case MoveToEx: canvas_.moveTo(point32(8)); break;
    case LineTo: canvas_.lineTo(point32(8)); break;
    case SetPixelV: canvas_.setPixel(point32(8), canvas_.color(record.u32(16))); break;
    case Rectangle: canvas_.rectangle(box(8)); break;
    case Ellipse: canvas_.ellipse(box(8)); break;
    case RoundRect: canvas_.roundRect(box(8), size32(24)); break;
    // The four arc records share one layout, the box at 8 and the two points at 24 and 32 that
    // bound the arc; they differ in how the curve is closed or joined to the current position.
    case Arc: canvas_.arc(box(8), point32(24), point32(32), MetaCanvas::Open); break;
    case ArcTo: canvas_.arc(box(8), point32(24), point32(32), MetaCanvas::OpenTo); break;
    case Chord: canvas_.arc(box(8), point32(24), point32(32), MetaCanvas::Chord); break;
    case Pie: canvas_.arc(box(8), point32(24), point32(32), MetaCanvas::Pie); break;
    case BeginPath: canvas_.beginPath(); break;
    case EndPath: canvas_.endPath(); break;
    case CloseFigure: canvas_.closeFigure(); break;
    case AbortPath: canvas_.abortPath(); break;
    case FillPath: canvas_.fillPath(); break;
    case StrokePath: canvas_.strokePath(); break;
    case StrokeAndFillPath: canvas_.strokeAndFillPath(); break;
    case SelectClipPath: canvas_.selectClipPath(int(record.u32(8))); break;
    case IntersectClipRect: canvas_.intersectClip(box(8)); break;
    case ExcludeClipRect: canvas_.excludeClip(box(8)); break;
    case OffsetClipRgn: canvas_.offsetClip(point32(8)); break;
    case ExtSelectClipRgn: selectClipRegion(); break;
    case FillRgn: case FrameRgn: case InvertRgn: case PaintRgn: regionRecord(type); break;
    case SmallTextOut: smallText(); break;
    case GradientFill: gradientFill(); break;
    case AlphaBlend: case TransparentBlt: blend(type); break;
    case ExtTextOutA: text(false); break;
    case ExtTextOutW: text(true); break;
    case BitBlt: case StretchBlt: case SetDiBitsToDevice: case StretchDiBits: blit(type); break;
    // Types without a case have no effect, and playback goes on.
    default: break;
    }
}

// Pixels per millimetre of the reference device, from its size in pixels and millimetres.
QSizeF pxPerMm(const EmfReader::Header& header)
{
    // 1920 pixels over 480 mm give 4 per millimetre. Each axis is judged for itself, so one can
    // use the default while the other is measured.
    const auto perMm = [](int px, int mm) { return px > 0 && mm > 0 ? double(px) / mm : DefaultPxPerMm; };
    return {perMm(header.devicePx.width(), header.deviceMm.width()),
            perMm(header.devicePx.height(), header.deviceMm.height())};
}

} // namespace

namespace EmfPlayer {

// Fits the picture into frame, stretching each axis by its own factor, and plays the records that
// header.bytes covers. A picture without width or height draws nothing.
void play(const EmfReader::Header& header, const uchar* bytes, QPainter& painter, const QRectF& frame,
          const QRect& clipRect)
{
    const QSizeF perMm = pxPerMm(header);
    // The frame on the reference device, in its pixels; the bounds where the frame is empty.
    QRectF picture(QPointF(header.frame.left * perMm.width() / 100, header.frame.top * perMm.height() / 100),
                   QPointF(header.frame.right * perMm.width() / 100, header.frame.bottom * perMm.height() / 100));
    // The frame is in hundredths of a millimetre, so a right edge of 2540 at 4 pixels per
    // millimetre lies at 101.6. The bounds are device pixels already and need no conversion.
    if (picture.width() == 0 || picture.height() == 0)
        picture = QRectF(QPointF(header.bounds.left, header.bounds.top), QPointF(header.bounds.right, header.bounds.bottom));
    // Also keeps the divisions below from dividing by zero.
    if (picture.width() == 0 || picture.height() == 0)
        return;
    const double sx = frame.width() / picture.width();
    const double sy = frame.height() / picture.height();
    // Scales, then shifts the picture's corner onto the frame's. A picture from x = 10 to 210 in a
    // frame from 0 to 400 has sx = 2 and a shift of -20, so 10 goes to 0 and 210 to 400.
    const QTransform deviceToDest(sx, 0, 0, sy, frame.left() - picture.left() * sx, frame.top() - picture.top() * sy);

    Player player(header, painter, deviceToDest, clipRect, perMm);
    EmfReader::Records records(bytes, header.bytes);
    playRecords<quint32>(records, player);
}

} // namespace EmfPlayer
