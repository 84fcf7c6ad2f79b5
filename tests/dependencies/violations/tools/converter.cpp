#include "formats/codectable.h"
#include "formats/xyz/xyzreader.h"
