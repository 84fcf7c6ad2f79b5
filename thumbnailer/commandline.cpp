/*
 * Turns raw argument bytes into a checked size, a local path or printable text, keeping no state
 * between calls. A path is tested for a leading slash first, then for a scheme; only a file URI
 * goes on to lose its query, fragment and authority and to be percent-decoded. Refusals come back
 * as an empty optional, which leaves the wording to the caller, while text for messages is
 * repaired instead of refused.
 */
#include "thumbnailer/commandline.h"

#include "raster/codec.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace CommandLine {

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The scheme of a URI (RFC 3986: a letter, then letters, digits, "+", "-" or "."), before the
// first ":"; empty when the argument has none and is a relative path ("1a:b.xyz", "a/b:c.xyz").
std::string_view schemeOf(std::string_view argument)
{
    const std::size_t colon = argument.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(argument[0]))
        return {};
    const std::string_view scheme = argument.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view();
}

// Decodes in a single pass and does not look at its own output again, so "%2541" becomes "%41" and
// not "A".
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%4" at the end fails the bound and is copied as
        // it stands.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low < 0) {
            decoded += text[i];
            continue;
        }
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when it starts none.
std::size_t sequenceLength(std::string_view text)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || length > text.size())
        return 0;
    // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x1f, leaving 3, and the next
    // byte makes it 3 << 6 | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[k]);
        if ((next >> 6) != 2)
            return 0;
        code = code << 6 | (next & 0x3f);
    }
    // The smallest code each length may carry, indexed by length. It refuses overlong forms: C0 AF
    // decodes to 0x2F, below 0x80.
    constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

} // namespace

std::optional<int> size(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(WhiteSpace);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(WhiteSpace) + 1 - first);
    // A sign "-" leaves nothing of 1 or more.
    if (text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Wider than the result because the limit is tested after each digit: the largest step,
    // 2,147,483,647 * 10 + 9, still fits, however long the text is.
    std::int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return int(value);
}

std::optional<std::string> localPath(std::string_view argument)
{
    if (argument.starts_with('/'))
        return std::string(argument);
    const std::string_view scheme = schemeOf(argument);
    if (scheme.empty())
        return argument.empty() ? std::nullopt : std::optional<std::string>(argument);
    if (!sameIgnoringCase(scheme, "file"))
        return std::nullopt;
    std::string_view rest = argument.substr(scheme.size() + 1);
    // Cut before decoding, so that an encoded "%3F" or "%23" stays part of the file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        // The search starts past the two slashes: in "//localhost/a" it finds index 11, and the
        // host is the 9 characters from index 2.
        const std::size_t slash = rest.find('/', 2);
        const std::string_view host = rest.substr(2, slash == std::string_view::npos ? rest.npos : slash - 2);
        if (!host.empty() && !sameIgnoringCase(host, "localhost"))
            return std::nullopt;
        // An authority with no slash after it leaves an empty path, refused below.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::string path = percentDecoded(rest);
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Drops one byte only, so that a good character after a broken sequence survives: E2
            // 41 gives U+FFFD and then "A".
            text.remove_prefix(1);
            continue;
        }
        out += text.substr(0, length);
        text.remove_prefix(length);
    }
    return out;
}

} // namespace CommandLine
