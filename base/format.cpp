/*
 * Walks the pattern once and fills placeholders in order; inserted arguments are not scanned
 * again, so a percent sign inside one stays.
 */
#include "base/format.h"

std::string formatMessage(std::string_view pattern, std::span<const std::string> args)
{
    std::string result;
    result.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char kind = pattern[i + 1];
            if (kind == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (kind == 's' || kind == 'd' || kind == 'p') {
                if (next != args.end())
                    result += *next++;
                ++i;
                continue;
            }
        }
        // An unknown pair such as "%x", or a percent sign that ends the pattern, is copied
        // unchanged.
        result += c;
    }
    return result;
}
