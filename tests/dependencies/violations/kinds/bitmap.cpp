#include "formats/bmp/bmpformat.h"
#include "imaging/graphic.h"
