#include "raster/codec.h"
#include "formats/png/pngcodec.h"
