#pragma once

#include "formats/metafile/gdiconstants.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

#include <set>
#include <variant>
#include <vector>

// The graphics objects a metafile creates, selects and deletes, as plain values: pens, brushes
// (solid, hatched, patterned), fonts, palettes and regions, and the table that holds them by
// index. Sizes and coordinates are in the metafile's logical units.

struct MetaPen {
    int style = Gdi::PsSolid; // Gdi::PsSolid to Gdi::PsAlternate
    double width = 0; // 0: one device pixel
    QColor color = Qt::black;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    QList<qreal> dashes; // user style, in units of the width
};

struct MetaBrush {
    enum Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Solid;
    QColor color = Qt::white;
    int hatch = 0; // HS_HORIZONTAL 0 to HS_DIAGCROSS 5
    QImage pattern;
};

struct MetaFont {
    int height = 0; // below 0: character height; above 0: cell height; 0: the default
    int escapement = 0; // tenths of a degree, counterclockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // lfCharSet, which names the code page of the font's 8-bit text (CharsetDecoder::codePage);
    // DEFAULT_CHARSET (1) for the stock fonts.
    int charset = 1;
    QString face;
};

struct MetaPalette {
    QList<QRgb> colors;
};

// A region as the rectangles it is made of, each with its right and bottom edges outside it.
// The rectangles may overlap; their union is the region.
struct MetaRegion {
    QList<QRect> rects;
};

// A slot that is taken but holds nothing to draw with (an object whose record was cut short,
// or of a kind the players do not draw).
struct MetaPlaceholder {};

using MetaObject = std::variant<std::monostate, MetaPen, MetaBrush, MetaFont, MetaPalette, MetaRegion, MetaPlaceholder>;

// The object table: a fixed number of slots, each empty or holding one object. An index out of
// range reads as an empty slot and writes nowhere.
class MetaObjectTable {
public:
    explicit MetaObjectTable(qint64 slotCount);

    qint64 size() const { return qint64(objects_.size()); }
    const MetaObject& at(qint64 index) const;
    void put(qint64 index, MetaObject object);
    // WMF: an object takes the lowest empty slot; nothing when every slot is taken.
    void putInFirstFree(MetaObject object);
    void remove(qint64 index);

private:
    std::vector<MetaObject> objects_;
    std::set<qint64> free_; // the empty slots, so that finding the lowest costs no scan
};
