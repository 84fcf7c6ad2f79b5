#include "base/filestream.h"

#include "base/filepaths.h"
#include "base/platformfaults.h"
#include "base/systemerror.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The reason given for a file that is not a regular file (nor a folder, whose reason is the
// system's EISDIR).
constexpr char NotARegularFile[] = "Not a regular file";

[[noreturn]] void refuse(TFileStream::Mode mode, const std::filesystem::path& fileName, const std::string& shownName,
                         const FailureArgument& reason)
{
    const FailureArgument file(FilePaths::fullPath(fileName), shownName);
    if (mode == TFileStream::Mode::OpenRead)
        raiseFault(PlatformFault::FOpen, {file, reason});
    raiseFault(PlatformFault::FCreate, {file, reason});
}

// Large transfers go in pieces the system calls take on every platform.
constexpr std::int64_t MaxTransferBytes = 1 << 30;

// Moves count bytes in pieces: piece(offset, bytes) moves up to bytes at offset and answers how
// many it moved; the transfer ends at the first piece that moves nothing (a piece that fails
// raises). Answers the total.
template <class Piece>
std::int64_t transferInPieces(std::int64_t count, Piece&& piece)
{
    std::int64_t total = 0;
    while (total < count) {
        const std::int64_t moved = piece(total, std::min(count - total, MaxTransferBytes));
        if (moved <= 0)
            break;
        total += moved;
    }
    return total;
}

} // namespace

#if defined(_WIN32)

TFileStream::TFileStream(const std::filesystem::path& fileName, Mode mode, std::string shownName)
    : shownName_(shownName.empty() ? FilePaths::utf8(fileName) : std::move(shownName))
{
    const wchar_t* path = fileName.c_str();
    handle_ = mode == Mode::OpenRead
        ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
        : CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        refuse(mode, fileName, shownName_, SystemError::reason(int(GetLastError())));
    }
}

TFileStream::~TFileStream()
{
    if (handle_)
        CloseHandle(handle_);
}

std::int64_t TFileStream::read(void* buffer, std::int64_t count)
{
    return transferInPieces(count, [&](std::int64_t offset, std::int64_t bytes) -> std::int64_t {
        DWORD got = 0;
        if (!ReadFile(handle_, static_cast<char*>(buffer) + offset, DWORD(bytes), &got, nullptr))
            raiseFault(PlatformFault::FRead, {shownName_, SystemError::reason(int(GetLastError()))});
        return got;
    });
}

std::int64_t TFileStream::write(const void* buffer, std::int64_t count)
{
    return transferInPieces(count, [&](std::int64_t offset, std::int64_t bytes) -> std::int64_t {
        DWORD put = 0;
        if (!WriteFile(handle_, static_cast<const char*>(buffer) + offset, DWORD(bytes), &put, nullptr))
            raiseFault(PlatformFault::FWrite, {shownName_, SystemError::writeReason(int(GetLastError()))});
        return put;
    });
}

std::int64_t TFileStream::seek(std::int64_t offset, Origin origin)
{
    const DWORD method = origin == Origin::Begin ? FILE_BEGIN : origin == Origin::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(handle_, distance, &result, method))
        return -1;
    return result.QuadPart;
}

void TFileStream::flushToDisk()
{
    if (!FlushFileBuffers(handle_))
        raiseFault(PlatformFault::FWrite, {shownName_, SystemError::writeReason(int(GetLastError()))});
}

#else

TFileStream::TFileStream(const std::filesystem::path& fileName, Mode mode, std::string shownName)
    : shownName_(shownName.empty() ? FilePaths::utf8(fileName) : std::move(shownName))
{
    const char* path = fileName.c_str();
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are taken.
    fd_ = mode == Mode::OpenRead ? ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                                 : ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        refuse(mode, fileName, shownName_, SystemError::reason(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd_);
        fd_ = -1;
        refuse(mode, fileName, shownName_,
               reason ? SystemError::reason(reason) : FailureArgument(NotARegularFile));
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace {

// A system call that an arriving signal interrupted before it moved anything is made again.
template <class Call>
std::int64_t retryInterrupted(Call&& call)
{
    for (;;) {
        const ssize_t moved = call();
        if (moved >= 0 || errno != EINTR)
            return moved;
    }
}

} // namespace

std::int64_t TFileStream::read(void* buffer, std::int64_t count)
{
    return transferInPieces(count, [&](std::int64_t offset, std::int64_t bytes) {
        const std::int64_t got = retryInterrupted([&] { return ::read(fd_, static_cast<char*>(buffer) + offset, size_t(bytes)); });
        if (got < 0)
            raiseFault(PlatformFault::FRead, {shownName_, SystemError::reason(errno)});
        return got;
    });
}

std::int64_t TFileStream::write(const void* buffer, std::int64_t count)
{
    return transferInPieces(count, [&](std::int64_t offset, std::int64_t bytes) {
        const std::int64_t put = retryInterrupted([&] { return ::write(fd_, static_cast<const char*>(buffer) + offset, size_t(bytes)); });
        if (put < 0)
            raiseFault(PlatformFault::FWrite, {shownName_, SystemError::writeReason(errno)});
        return put;
    });
}

std::int64_t TFileStream::seek(std::int64_t offset, Origin origin)
{
    const int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    return ::lseek(fd_, off_t(offset), whence);
}

void TFileStream::flushToDisk()
{
    if (::fsync(fd_) != 0)
        raiseFault(PlatformFault::FWrite, {shownName_, SystemError::writeReason(errno)});
}

#endif
