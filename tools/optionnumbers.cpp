/*
 * Turns the text of an option's value into an int, an unsigned 32-bit number or a float, or into
 * nothing when the text does not qualify. Each reader trims the text, takes off or checks the sign
 * and syntax with the ASCII helpers here, and then leaves the arithmetic to the standard library.
 * The range is checked after that, so a value out of range is refused and not clamped.
 */
#include "tools/optionnumbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace OptionNumbers {

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The digits at the start of text, taken off it.
std::string_view takeDigits(std::string_view& text)
{
    // Stops at the first byte that is no digit, so the caller sees what follows: "12a" answers
    // "12" and leaves "a".
    std::size_t count = 0;
    while (count < text.size() && isDigit(text[count]))
        ++count;
    const std::string_view digits = text.substr(0, count);
    text.remove_prefix(count);
    return digits;
}

// Whether text is a decimal number: sign, digits with a point among or around them (at least
// one digit), and an exponent of a sign and digits.
bool decimalSyntax(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    const std::size_t whole = takeDigits(text).size();
    std::size_t fraction = 0;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        fraction = takeDigits(text).size();
    }
    // A point alone, or a sign with nothing after it, has no digit on either side and is refused.
    if (whole + fraction == 0)
        return false;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            text.remove_prefix(1);
        if (takeDigits(text).empty())
            return false;
    }
    return text.empty();
}

} // namespace

std::optional<int> integer(std::string_view text)
{
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative))
        text.remove_prefix(1);
    const std::string_view digits = takeDigits(text);
    // Something left after the digits refuses the text: "1.5" leaves ".5", and "+-5" has no digits
    // after its one sign.
    if (digits.empty() || !text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The negative side reaches one further: with a 32-bit int, "-2147483648" passes and
    // "2147483648" does not.
    const std::uint64_t largest = negative ? std::uint64_t(std::numeric_limits<int>::max()) + 1
                                           : std::uint64_t(std::numeric_limits<int>::max());
    if (error != std::errc() || magnitude > largest)
        return std::nullopt;
    // Negated in 64 bits, because the magnitude of the lowest int does not fit an int.
    return negative ? int(-std::int64_t(magnitude)) : int(magnitude);
}

std::optional<std::uint32_t> hexadecimal(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The prefix goes only when something follows it. "0x" alone stays whole: from_chars reads the
    // 0, stops at the x, and the check of end refuses it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // from_chars takes no sign: what is left must be the digits alone.
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<float> decimal(std::string_view text)
{
    text = trimmed(text);
    // Checked first because strtod also takes "inf", "nan" and hexadecimal numbers, and stops
    // quietly at trailing text.
    if (!decimalSyntax(text))
        return std::nullopt;
    // strtod reads in the C locale, which the program never leaves: "." is the decimal point.
    const std::string number(text);
    // strtod sets errno only on failure, so an ERANGE left by an earlier call would refuse a good
    // number.
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    // Two limits: "1e999" is beyond a double and sets ERANGE, while "1e39" fits a double but not a
    // float.
    if (errno == ERANGE || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    const float rounded = float(value);
    if (value != 0.0 && rounded == 0.0f)
        return std::nullopt;
    return rounded;
}

} // namespace OptionNumbers
