#include "formats/xyz/xyzcodec.h"
#include "formats/png/pngcodec.h"
