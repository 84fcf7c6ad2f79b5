#include "formats/bmp/bitmap.h"
#include "formats/dib/dibheader.h"
