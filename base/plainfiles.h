#pragma once

#include "base/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Files read and written whole with nothing but the system's calls (POSIX), for the programs
// that start without Qt, and the rules FileReplacement shares with them: an existing file is
// replaced only by a complete new one, written beside it under a name of its own.
namespace PlainFiles {

// The bytes of the regular file at path; nothing when it cannot be opened or read whole, is no
// regular file or holds more than maxBytes.
std::optional<ByteBuffer> readWhole(const char* path, std::uint64_t maxBytes);

// Makes a new, empty file named target + ".XXXXXX" (the X's made unique) beside target and
// answers its name and an open descriptor (close-on-exec), or nothing with errno set.
struct Temporary {
    std::string name;
    int fd = -1;
};
std::optional<Temporary> reserveTemporary(const std::string& target);

// The permissions a replacement of target gets: those of the file target names, or read-write
// for the owner and read for everyone else when there is none.
unsigned replacementMode(const char* target);

// Writes bytes as the file target, as FileReplacement does: into a temporary beside it, flushed
// to disk when target exists (a new file needs no flush to keep an old one safe), given
// replacementMode(), then renamed over target. The signals that end a program (SIGINT, SIGTERM,
// SIGHUP) wait until the file is in place or gone. True when target holds the bytes; false, with
// nothing left behind and target as it was, when any step fails.
bool replaceWhole(const char* target, std::span<const unsigned char> bytes);

// Whether target names nothing yet, or a regular file (not a link): what a quick start replaces
// as the full program would.
bool replaceable(const char* target);

// Whether both paths name the same existing file (device and inode).
bool sameFile(const char* path, const char* other);

} // namespace PlainFiles
