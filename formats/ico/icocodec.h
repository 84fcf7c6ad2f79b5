#pragma once

#include "raster/codec.h"

// ICO files as a codec: an icon directory (reserved 0, type 1, at least one image), read by
// IcoFormat (the image nearest 32 x 32, its mask or its own alpha as its alpha, in either form).
// Not written.
extern const Codec IcoCodec;
