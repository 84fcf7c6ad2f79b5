#pragma once

#include "imaging/codec.h"

// PNG files as a codec: the 8-byte PNG signature, read by PngFormat, written by Qt's PNG writer
// (an indexed picture as a palette PNG with its colour table, alpha included; any other with an
// alpha channel when it has one). An empty picture raises EEmptyPng naming its size, a picture
// the encoder refuses EPngWriteFailed.
extern const Codec PngCodec;
