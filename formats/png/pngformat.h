#pragma once

#include "raster/codec.h"

class TStream;

// The PNG file format's reader: checks a file chunk by chunk, decodes it through libpng and
// answers its pixels with the transparency the file gives them. It builds no graphic; the PNG
// codec, and through it the PNG image kind and the icons' PNG images, read through it.
namespace PngFormat {

// Reads the file from the stream's position to its end, in pieces: once to check it, once to
// decode it. The transparency is the file's alone: a tRNS colour of a grey or RGB image is a
// ColorKey, a tRNS with exactly one palette entry below 255 a PaletteEntry, any other tRNS and
// an alpha channel Alpha. The palette of a palette image is PLTE's entries with their tRNS alpha
// as stored. In CodecForm::Stored a palette image comes as its indices (Indexed8); everything
// else, and every image in CodecForm::Colours, as colours: Rgb32 when opaque, Argb32 otherwise,
// where a ColorKey's pixels and a PaletteEntry's entry have alpha 0 and every other entry of such
// a palette is opaque. Every fault of the file raises an EPNGError with the PNG reader's message
// for its cause (a stream that delivers less than its size ends unexpectedly; a pixel naming an
// entry beyond the palette is an invalid palette); an image or file beyond ImageLimits raises
// EOutOfResources. Leaves the stream's position anywhere.
RasterImage read(TStream& stream, CodecForm form);

} // namespace PngFormat
