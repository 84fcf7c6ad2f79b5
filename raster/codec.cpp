/*
 * Compares names and file extensions without regard to ASCII case.
 */
#include "raster/codec.h"

#include <algorithm>

bool sameIgnoringCase(std::string_view one, std::string_view other)
{
    // Only A to Z change, whatever the locale; the bytes of other UTF-8 letters must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(one, other, [&](char a, char b) { return lower(a) == lower(b); });
}

bool Codec::hasExtension(std::string_view extension) const
{
    return std::ranges::any_of(extensions, [&](const char* own) { return sameIgnoringCase(extension, own); });
}
