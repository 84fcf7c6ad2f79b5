#include "imaging/graphic.h"
#include "formats/bmp/bmpcodec.h"
