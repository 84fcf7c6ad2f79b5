#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// File names as the failures' texts and the programs' messages spell them: UTF-8 throughout
// (on POSIX systems a name's own bytes, which are UTF-8 wherever the locale is).
namespace FilePaths {

std::string utf8(const std::filesystem::path& path);
std::filesystem::path fromUtf8(std::string_view text);

// The full path of a file as the window names it: absolute, "." and ".." resolved by name (no
// link followed), no separator at the end, native separators.
std::string fullPath(const std::filesystem::path& path);

} // namespace FilePaths
