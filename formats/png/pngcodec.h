#pragma once

#include "raster/codec.h"

// PNG files as a codec: the 8-byte PNG signature, read by PngFormat, written by PngWriter (an
// indexed picture as a palette PNG with its palette, alpha included; any other with an alpha
// channel when it is Argb32). A picture without pixels raises EEmptyPng naming its size, a
// picture the encoder refuses EPngWriteFailed.
extern const Codec PngCodec;
