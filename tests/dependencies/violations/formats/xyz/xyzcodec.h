#include "formats/xyz/xyzformat.h"
#include <QImage>
#include <vector>
