#pragma once

#include "formatmodules.h"

// The XYZ unit's format: extension "XYZ", described as "ASCII XYZ image format", class TXYZImage.
FormatModule xyzFormatModule();
