#include "imaging/graphic.h"
