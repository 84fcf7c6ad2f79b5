#pragma once

#include <QtGlobal>

// Truncated products and quotients of a non-negative integer and a double ratio, evaluated
// with a 64-bit significand as an x87 extended type does: the arithmetic the destination
// rectangle's proportional scaling is defined by, apart from the rule that uses it.
namespace ExtendedPrecision {

// trunc(value x ratio) and trunc(value / ratio), evaluated with a 64-bit significand, for
// value >= 0 and a positive, finite ratio: by long double where it has that precision, else by
// exact integer arithmetic rounded the same way.
qint64 truncMul(int value, double ratio);
qint64 truncDiv(int value, double ratio);

// The integer-arithmetic forms, usable on every platform.
qint64 truncMulExact(int value, double ratio);
qint64 truncDivExact(int value, double ratio);

} // namespace ExtendedPrecision
