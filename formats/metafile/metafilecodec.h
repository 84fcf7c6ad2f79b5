#pragma once

#include "imaging/codec.h"

// Windows metafiles as two codecs, one per kind and its signature (EmfReader::signature,
// WmfReader::signature), both reading through MetafileFormat, where the content decides the
// kind: the records played at the frame's size over full transparency (Format_ARGB32, an alpha
// of their own). Not written.
extern const Codec WmfCodec;
extern const Codec EmfCodec;
