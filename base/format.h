#pragma once

#include <span>
#include <string>
#include <string_view>

// Fills a stored message pattern (UTF-8): each "%s", "%d" or "%p" takes the next argument in
// turn, "%%" stands for one percent sign. Arguments are already formatted as text; a pattern
// with more placeholders than arguments leaves the rest empty.
std::string formatMessage(std::string_view pattern, std::span<const std::string> args);
