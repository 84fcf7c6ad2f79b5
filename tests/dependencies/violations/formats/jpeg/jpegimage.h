#include "imaging/graphic.h"
#include "formats/png/pngobject.h"
