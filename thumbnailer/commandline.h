#pragma once

#include <optional>
#include <string>
#include <string_view>

// The thumbnailer's arguments as file managers and shell users give them, read without Qt: the
// size, the input's name and the text the program prints about them.
namespace CommandLine {

// SIZE, a whole number from 1 to 2,147,483,647 in decimal digits: white space (space, tab, line
// breaks) around it, a "+" and leading zeros are taken. Nothing for anything else.
std::optional<int> size(std::string_view text);

// The local path INPUT names, as bytes (a file's name on the system, not necessarily UTF-8):
//  - an absolute path, and a relative path without a URI scheme, as they stand;
//  - a file: URI (the scheme in any case): its path percent-decoded to bytes ("%" without two hex
//    digits after it stays as it is), its query and fragment dropped; with an authority it must
//    be empty or "localhost".
// Nothing for an empty argument, a URI of another scheme or host, and a file: URI whose path is
// empty or decodes to a NUL byte: no local file.
std::optional<std::string> localPath(std::string_view argument);

// text as valid UTF-8, for the program's messages: each byte that does not start a well-formed
// sequence (a name that is not UTF-8) stands as U+FFFD.
std::string printable(std::string_view text);

} // namespace CommandLine
