#pragma once

#include "formats/metafile/player/metamapping.h"
#include "formats/metafile/player/metaobjects.h"

#include <QColor>
#include <QPointF>
#include <QRegion>
#include <QTransform>

#include <vector>

// The drawing state of a metafile being played: the selected objects (held as values, so a
// deleted object stays in effect until another is selected, as in the system's own drawing),
// colours and modes, the page mapping and world transform, the clipping region and the current
// position.
struct MetaDc {
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    MetaPalette palette;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool bkOpaque = true;
    int textAlign = 0; // Gdi::TaUpdateCp and the other text alignment flags
    // The mix of pens and brushes with what lies beneath: Gdi::R2Black to Gdi::R2White.
    int rop2 = Gdi::R2CopyPen;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    bool arcClockwise = false;
    MetaMapping mapping;
    QTransform world;
    QPointF position; // logical units
    bool clipped = false;
    QRegion clip; // destination pixels; only when clipped

    // Puts a pen, brush, font or palette in place of the selected one of its kind; anything
    // else (an empty slot, a region, whose selection is a clip the players make) changes nothing.
    void select(const MetaObject& object);
};

// The device context with its stack of saved states. A save beyond MetaLimits::MaxSavedContexts
// is dropped, and a restore that names no saved state changes nothing.
class MetaDcStack {
public:
    MetaDc& current() { return current_; }
    const MetaDc& current() const { return current_; }
    void save();
    // relative < 0: the state that many saves back; relative > 0: the state of that save
    // counted from the first (1).
    void restore(qint64 relative);

private:
    MetaDc current_;
    std::vector<MetaDc> saved_;
};
