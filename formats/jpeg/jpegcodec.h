#pragma once

#include "base/exceptions.h"
#include "raster/codec.h"

#include <span>

// Raised with "JPEG-Fehler #%d", the placeholder holding libjpeg's message code; the shell text,
// "invalid JPEG file (libjpeg error %d: %s)", adds libjpeg's words for it.
VISTREL_EXCEPTION(EJPEG, EInvalidGraphic);

// JPEG files as a codec: the start of image marker followed by another marker (FF D8 FF), read
// by libjpeg (JpegDecoder) as opaque colours in either form; 0 bytes give an empty picture. Not
// written. The JPEG image kind reads the header at load and the pixels at its first drawing,
// through the two steps below.
extern const Codec JpegCodec;

namespace JpegFile {

// The size the header of a JPEG file (data, the whole file) gives; 0 x 0 for no data. A header
// the decoder refuses raises EJPEG with its message code, a size beyond ImageLimits
// EOutOfResources.
ImageSides readSize(std::span<const unsigned char> data);

// The pixels of the JPEG file data of size (readSize()'s answer), Rgb32. A decoding error, or a
// picture part of which has no data in the file (JpegDecoder::decode), raises EJPEG with its
// message code.
RasterImage decode(std::span<const unsigned char> data, ImageSides size);

} // namespace JpegFile
