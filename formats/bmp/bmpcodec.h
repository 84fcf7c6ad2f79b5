#pragma once

#include "raster/codec.h"

// BMP files as a codec: the signature "BM" in a file of at least a file header, read by
// BmpFormat (Stored: 8 bits or fewer as their indices, an alpha mask's alpha kept unless it is 0
// throughout; Colours: every pixel as its colour, the alpha likewise), written by BmpWriter (an
// indexed picture with its palette, anything else at 24 bits; alpha is dropped).
extern const Codec BmpCodec;
