#pragma once

#include <QString>

#include <cstdint>

// The conversions between integers and the texts of the coordinate edits.
namespace IntegerText {

// Reads a signed 32-bit integer: leading spaces (the space character only), one optional sign,
// then decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and nothing
// after the digits. A decimal value must lie in the signed 32-bit range; a hexadecimal one may
// have up to 32 significant bits and is read as two's complement ("$FFFFFFFF" is -1), which a
// leading "-" negates. Raises EConvertError "'%s' ist kein gültiger Integerwert" with the text
// as given.
std::int32_t toInt(const QString& text);

// The decimal text of value: an optional "-" and the digits, no leading zeros.
QString decimal(std::int32_t value);

} // namespace IntegerText
