#pragma once

#include "formats/metafile/metarecord.h"
#include "formats/metafile/player/metaobjects.h"

class MetaCanvas;

// Reads the logical objects of the graphics interface (LOGPEN, LOGBRUSH, LOGFONT, LOGPALETTE)
// as both kinds of metafile store them in their creation records: the same fields in the same
// order, 16 bits wide in a WMF and 32 bits wide in an EMF. Each function takes the structure as a
// record of its own (MetaRecord::from at its first byte); a field beyond it throws
// MetaRecord::Short, and the creation is then skipped.
namespace MetaObjectReader {

enum class Form {
    // Fields of 16 bits; a font's face name of up to 32 bytes in the code page of the font's
    // character set, which the record's end may cut short.
    Wmf,
    // Fields of 32 bits; a font's face name of 32 UTF-16 characters.
    Emf,
};

// LOGPEN: the style (its low four bits kept), the width as a point of which x counts, the
// colour (a COLORREF, taken through canvas's selected palette where it names an index).
MetaPen pen(const MetaRecord& logPen, Form form, const MetaCanvas& canvas);
// LOGBRUSH: the style (Gdi::BsNull, Gdi::BsHatched, anything else solid), the colour (32 bits in
// both forms, taken as for a pen), the hatch.
MetaBrush brush(const MetaRecord& logBrush, Form form, const MetaCanvas& canvas);
// LOGFONT: height, width, escapement, orientation and weight, then the bytes italic, underline,
// strike-out and character set (DEFAULT_CHARSET where the record ends before it), four more
// bytes and the face name.
MetaFont font(const MetaRecord& logFont, Form form);
// LOGPALETTE, the same in both forms: a 16-bit version and count, then count entries of red,
// green, blue and flags.
MetaPalette palette(const MetaRecord& logPalette);

} // namespace MetaObjectReader
