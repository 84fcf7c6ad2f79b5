#include "formats/bmp/bitmap.h"
