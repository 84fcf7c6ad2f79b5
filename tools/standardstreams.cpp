/*
 * Reads all of standard input into memory and writes whole buffers to standard output with the
 * POSIX calls, and gives both streams a name for messages. Interrupted calls are repeated and
 * short ones continued; other failures are raised with the stream's name and the system's reason.
 */
#include "tools/standardstreams.h"

#include "base/filepaths.h"
#include "base/platformfaults.h"
#include "base/systemerror.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <unistd.h>

namespace StandardStreams {

namespace {

// The most that one read asks for, 1048576 bytes; the buffer grows by this much at a time.
constexpr std::int64_t PieceBytes = 1 << 20;

} // namespace

bool isDash(const std::filesystem::path& name)
{
    // Compares the exact text, so the same name behind a folder, as in "./", is an ordinary file.
    return name.native() == std::filesystem::path(Dash).native();
}

std::string inputName(const std::filesystem::path& input)
{
    return isDash(input) ? "standard input" : FilePaths::utf8(input);
}

std::string outputName(const std::filesystem::path& output)
{
    return isDash(output) ? "standard output" : FilePaths::utf8(output);
}

std::vector<unsigned char> readInput()
{
    std::vector<unsigned char> bytes;
    for (;;) {
        // One byte beyond the bound tells a file that is too large.
        const std::int64_t room = std::min(PieceBytes, ImageLimits::MaxFileBytes + 1 - std::int64_t(bytes.size()));
        // With MaxFileBytes bytes already read, room is 1; if that byte arrives too, room becomes
        // 0 and the size check after the loop sees one byte too many.
        if (room <= 0)
            break;
        const std::size_t before = bytes.size();
        bytes.resize(before + std::size_t(room));
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + before, std::size_t(room));
        if (got < 0 && errno == EINTR) {
            // Takes back the room added for this attempt, or the next pass would count those zero
            // bytes as input.
            bytes.resize(before);
            continue;
        }
        if (got < 0) {
            // errno is copied first because the calls that build the message may change it.
            const int reason = errno;
            raiseFault(PlatformFault::FRead, {inputName(Dash), SystemError::reason(reason)});
        }
        // A read may bring less than asked, as from a pipe; only 0 means the end.
        bytes.resize(before + std::size_t(got));
        if (got == 0)
            break;
    }
    ImageLimits::checkFileBytes(std::int64_t(bytes.size()));
    return bytes;
}

void writeOutput(std::span<const unsigned char> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            const int reason = errno;
            raiseFault(PlatformFault::FWrite, {outputName(Dash), SystemError::writeReason(reason)});
        }
        // write() may take only part of the bytes, so the next pass goes on from there.
        written += std::size_t(put);
    }
}

} // namespace StandardStreams
