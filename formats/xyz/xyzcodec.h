#pragma once

#include "imaging/codec.h"

// XYZ files as a codec: the signature "XYZ1", read by XYZReader (Stored: the palette and the
// file's indices; Colours: each index's colour), written by XYZWriter at the settings' zlib
// level (an indexed picture as its palette and indices, unchanged; a picture of colours through
// the palette of XYZWriter::filePalette()). No transparency of its own: every pixel is opaque.
extern const Codec XyzCodec;
