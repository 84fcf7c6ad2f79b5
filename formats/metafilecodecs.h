#pragma once

#include "raster/codec.h"


// Windows metafiles as two codecs, one per kind (placeable or plain WMF, EMF), in the table's
// order: their signatures are tested here, their reading goes to the metafile player
// (metafileplayers.h), which reads either kind by its content and plays the records at the
// frame's size over full transparency (Argb32, an alpha of its own). A frame beyond ImageLimits
// raises EImageTooLarge naming it. Not written.
extern const Codec WmfCodec;
extern const Codec EmfCodec;
