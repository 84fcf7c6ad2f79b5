#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers in the values of options, as the converter has always read them. Each reads its text
// whole: ASCII white space (space, tab, line feed, vertical tab, form feed, carriage return)
// may stand before and after the number, anything else makes the text no number. Only ASCII
// digits count; no group separators.
namespace OptionNumbers {

// A decimal integer with an optional sign ("+5", "-0", "007"), within the range of int.
std::optional<int> integer(std::string_view text);

// A hexadecimal number of up to 32 bits with an optional "+" and an optional "0x" or "0X"
// before its digits ("0x1f", "+FF"); no "-".
std::optional<std::uint32_t> hexadecimal(std::string_view text);

// A decimal number with an optional sign, fraction and exponent ("0.5", ".5", "1.", "5e-1"),
// rounded to a float; nothing when the value is beyond a float's range or, not being zero,
// rounds to zero (as "1e-50" does), and for "inf" and "nan".
std::optional<float> decimal(std::string_view text);

} // namespace OptionNumbers
