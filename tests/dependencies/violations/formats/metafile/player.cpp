#include "formats/dib/dibheader.h"
#include "imaging/qtraster.h"
#include <QPainter>
