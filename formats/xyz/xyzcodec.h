#pragma once

#include "raster/codec.h"

// XYZ files as a codec: the signature "XYZ1", read by XYZReader (in either form the indices
// over the palette; CodecForm::Colours expands them to colours), written by XYZWriter at the
// settings' level, by the encoders of xyzbodywriter.h (an indexed picture, or one without
// pixels, as its palette and indices, unchanged; a picture of colours through the palette of
// XYZWriter::filePalette()). No transparency of its own: every pixel is opaque.
extern const Codec XyzCodec;
