/*
 * Reads and replaces whole files through POSIX calls, treating a partial result as failure.
 * Replacement runs from reserveTemporary() through writing, flushing, setting the mode and closing
 * to a rename, so the target's name goes from the old file to the finished one in a single step.
 * Small guard objects close descriptors and restore the signal mask on every return path.
 */
#include "base/plainfiles.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlainFiles {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now; false when the system reports a failure (a write that could not be finished).
    bool close()
    {
        const int fd = fd_;
        // Cleared before the call, so the destructor does not close the same number again, even
        // when this close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::span<const unsigned char> bytes)
{
    // write may take only part of the bytes, so the loop goes on with the rest; a call interrupted
    // by a signal is repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(written));
    }
    return true;
}

// Holds back SIGINT, SIGTERM and SIGHUP for its lifetime; one that came meanwhile acts after.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    // Restores the saved mask instead of unblocking the three signals, so one the caller had
    // already blocked stays blocked.
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

} // namespace

std::optional<ByteBuffer> readWhole(const char* path, std::uint64_t maxBytes)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are taken.
    Descriptor file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // fstat looks at the opened descriptor, so the type and size checked belong to the file that
    // is read, even if the path is renamed meanwhile.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::uint64_t(status.st_size) > maxBytes)
        return std::nullopt;
    ByteBuffer bytes{HugePages::allocate(std::size_t(status.st_size)), std::size_t(status.st_size)};
    if (!bytes.data)
        return std::nullopt;
    std::size_t done = 0;
    while (done < bytes.size) {
        const ssize_t got = ::read(file.get(), bytes.data.get() + done, bytes.size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // An end of file here means the file shrank after fstat, so the bytes would be incomplete.
        if (got <= 0)
            return std::nullopt;
        done += std::size_t(got);
    }
    // A file that grew while it was read is not read whole.
    unsigned char more;
    if (::read(file.get(), &more, 1) != 0)
        return std::nullopt;
    return bytes;
}

std::optional<Temporary> reserveTemporary(const std::string& target)
{
    Temporary temporary{target + ".XXXXXX", -1};
    // mkostemp writes the unique letters into the string itself, so name then holds the real file
    // name.
    temporary.fd = ::mkostemp(temporary.name.data(), O_CLOEXEC);
    if (temporary.fd < 0)
        return std::nullopt;
    return temporary;
}

unsigned replacementMode(const char* target)
{
    struct stat status {};
    // The mask keeps the nine permission bits and drops set-user-ID, set-group-ID and sticky:
    // 04755 becomes 0755.
    return ::stat(target, &status) == 0 ? unsigned(status.st_mode & 0777) : 0644u;
}

bool replaceWhole(const char* target, std::span<const unsigned char> bytes)
{
    struct stat status {};
    const bool replaces = ::stat(target, &status) == 0;
    // Blocked before the temporary exists and released only on return, after the rename or the
    // unlink.
    const SignalsHeld held;
    std::optional<Temporary> temporary = reserveTemporary(target);
    if (!temporary)
        return false;
    Descriptor file(temporary->fd);
    // The order matters: data is flushed before the rename can expose it, fchmod widens the
    // owner-only mode mkostemp gives, and close comes before the rename because it can still
    // report a failed write. The first failing step skips the rest, so the target is not renamed
    // over.
    const bool done = writeAll(file.get(), bytes) && (!replaces || ::fsync(file.get()) == 0)
        && ::fchmod(file.get(), replacementMode(target)) == 0 && file.close()
        && std::rename(temporary->name.c_str(), target) == 0;
    if (!done)
        ::unlink(temporary->name.c_str());
    return done;
}

bool replaceable(const char* target)
{
    struct stat status {};
    // lstat does not follow links, so a link fails the regular-file test, even one that leads
    // nowhere. An error other than ENOENT counts as not replaceable.
    if (::lstat(target, &status) != 0)
        return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

bool sameFile(const char* path, const char* other)
{
    struct stat first {}, second {};
    return ::stat(path, &first) == 0 && ::stat(other, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace PlainFiles
