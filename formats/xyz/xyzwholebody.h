#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

class TStream;

// The quick way through an XYZ body (layout in xyzreader.h): when the source holds exactly one
// complete zlib stream from its position to its end, the whole stream is inflated at once with
// libdeflate. It answers only for bodies it can take whole and leaves every other case, and
// every failure, to the chunked reader, which alone decides outcomes and messages. One known
// difference: libdeflate takes a dynamic block that declares more length or distance codes than
// deflate defines (287 or 288, 31 or 32), which zlib refuses; such a body, its data and
// Adler-32 intact, is read here where the chunked reader would raise ECompressionError.
namespace XYZWholeBody {

// Reads the palette and pixelCount indices from the source's position into palette (256
// entries, opaque) and image: an allocated image of pixelCount pixels, Format_RGB32 (the
// indices' colours) or Format_Indexed8 (the indices; its colour table is left to the caller),
// the latter allocated with 768 bytes of headroom (ImageLimits::allocate), into which the body
// is inflated with its palette, so that nothing but the file is held besides the image.
// Answers true when the stream ends with the last byte of the source, its Adler-32 matches and
// it holds exactly the palette and the pixels; the source then stands at its end. Answers false
// otherwise, with the source back at its position, the image's pixels undefined and palette
// untouched. Raises nothing.
bool read(TStream& source, QImage& image, QList<QRgb>& palette);

} // namespace XYZWholeBody
