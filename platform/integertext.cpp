/*
 * Turns edit text into a signed 32-bit integer and back. parse() strips spaces and sign, picks the
 * base from the prefix and leaves the digits to magnitude(), which works in 64 bits against a
 * limit the caller sets. Failure travels up as an empty optional until toInt() raises it as a
 * fault.
 */
#include "platform/integertext.h"

#include "base/exceptions.h"
#include "base/platformfaults.h"

#include <optional>

namespace IntegerText {
namespace {

std::optional<int> digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    if (value < 0)
        return std::nullopt;
    return value;
}

// The magnitude of the digits from position i to the end, or nothing when there are none, one
// is not a digit of the base, or the magnitude exceeds limit. The accumulator never passes
// limit * base + 15, so it cannot overflow.
std::optional<std::uint64_t> magnitude(const QString& text, qsizetype i, int base, std::uint64_t limit)
{
    if (i >= text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const std::optional<int> digit = digitValue(text[i], base);
        if (!digit)
            return std::nullopt;
        value = value * unsigned(base) + unsigned(*digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> parse(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // i is at most the text's length, so slicing is valid even for empty text or a sign alone;
    // magnitude() then rejects it for having no digits.
    const auto startsWith = [&](const char16_t* prefix) { return QStringView(text).sliced(i).startsWith(prefix); };
    qsizetype hexStart = -1;
    if (startsWith(u"0x") || startsWith(u"0X"))
        hexStart = i + 2;
    else if (startsWith(u"$") || startsWith(u"x") || startsWith(u"X"))
        hexStart = i + 1;

    if (hexStart >= 0) {
        const std::optional<std::uint64_t> bits = magnitude(text, hexStart, 16, 0xFFFFFFFFu);
        if (!bits)
            return std::nullopt;
        const auto word = static_cast<std::uint32_t>(*bits);
        // Negation wraps in unsigned arithmetic: "-$1" gives 0 - 1 = 0xFFFFFFFF, read as -1, and
        // "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(negative ? 0u - word : word);
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const std::optional<std::uint64_t> value = magnitude(text, i, 10, limit);
    if (!value)
        return std::nullopt;
    // Negated as unsigned because 2147483648 has no positive int32 form to negate.
    return static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(*value) : static_cast<std::uint32_t>(*value));
}

} // namespace

std::int32_t toInt(const QString& text)
{
    if (const std::optional<std::int32_t> value = parse(text))
        return *value;
    raiseFault(PlatformFault::Convert, {text.toStdString()});
}

QString decimal(std::int32_t value)
{
    return QString::number(value);
}

} // namespace IntegerText
