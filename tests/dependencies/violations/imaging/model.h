#include "formats/png/pngobject.h"
