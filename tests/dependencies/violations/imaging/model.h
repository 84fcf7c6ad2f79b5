#include "kinds/pngobject.h"
