#pragma once

#include <QImage>

class TStream;

// Reading a palette PNG as it is stored: its palette in the file's order and each pixel's index,
// at any bit depth, for writers that keep palettes (the converter's XYZ output).
namespace PngIndices {

// The palette PNG that the stream holds from its position to its end as Format_Indexed8: the
// colour table is PLTE's entries in order, each with its alpha from tRNS (255 beyond tRNS),
// and each pixel the index it has in the file. Answers a null image, raising nothing, when the
// file is not a palette PNG, is refused by the chunk check or the decoder, names an entry
// beyond the palette, or is beyond ImageLimits: the image kind's reader (TPNGObject) then
// reads it, or gives the file's failure with its own message. Raises EOutOfResources only when
// an image within ImageLimits cannot be allocated. Leaves the stream's position anywhere.
QImage read(TStream& stream);

} // namespace PngIndices
