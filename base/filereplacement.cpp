#include "base/filereplacement.h"

#include "base/filepaths.h"
#include "base/filestream.h"
#include "base/platformfaults.h"
#include "base/systemerror.h"

#if defined(_WIN32)
#include <random>
#include <windows.h>
#else
#include "base/plainfiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuseCreate(const fs::path& fileName, const FailureArgument& reason)
{
    raiseFault(PlatformFault::FCreate, {{FilePaths::fullPath(fileName), FilePaths::utf8(fileName)}, reason});
}

// Makes a new, empty file of a unique name beginning with fileName and answers its name.
fs::path reserveTemporary(const fs::path& fileName)
{
#if defined(_WIN32)
    static constexpr wchar_t Letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    DWORD reason = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = fileName.native() + L".XXXXXX";
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = Letters[random() % (sizeof Letters / sizeof Letters[0] - 1)];
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return name;
        }
        reason = GetLastError();
        if (reason != ERROR_FILE_EXISTS)
            break;
    }
    refuseCreate(fileName, SystemError::writeReason(int(reason)));
#else
    const std::optional<PlainFiles::Temporary> reserved = PlainFiles::reserveTemporary(fileName.native());
    if (!reserved)
        refuseCreate(fileName, SystemError::writeReason(errno));
    ::close(reserved->fd);
    return reserved->name;
#endif
}

// Renames from over to, replacing to; raises EFCreateError naming to when the system refuses.
void renameOver(const fs::path& from, const fs::path& to)
{
#if defined(_WIN32)
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        refuseCreate(to, SystemError::writeReason(int(GetLastError())));
#else
    if (std::rename(from.c_str(), to.c_str()) != 0)
        refuseCreate(to, SystemError::writeReason(errno));
#endif
}

// Gives the temporary file the target's permissions, or read-write for the owner and read for
// everyone else when there is no target.
void givePermissions(const fs::path& temporary, const fs::path& target)
{
#if defined(_WIN32)
    std::error_code ignored;
    const fs::file_status status = fs::status(target, ignored);
    if (fs::exists(status))
        fs::permissions(temporary, status.permissions(), ignored);
#else
    ::chmod(temporary.c_str(), PlainFiles::replacementMode(target.c_str()));
#endif
}

void removeFile(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace

FileReplacement::FileReplacement(std::filesystem::path fileName) : target_(std::move(fileName))
{
    std::error_code ignored;
    replacesFile_ = fs::exists(target_, ignored);
    temporary_ = reserveTemporary(target_);
    try {
        stream_ = std::make_unique<TFileStream>(temporary_, TFileStream::Mode::Create, FilePaths::utf8(target_));
    } catch (...) {
        removeFile(temporary_);
        throw;
    }
}

FileReplacement::~FileReplacement()
{
    stream_.reset();
    if (!committed_)
        removeFile(temporary_);
}

TStream& FileReplacement::stream()
{
    return *stream_;
}

void FileReplacement::closeUnflushed()
{
    stream_.reset();
}

void FileReplacement::commit()
{
    if (stream_ && replacesFile_)
        stream_->flushToDisk();
    stream_.reset();
    givePermissions(temporary_, target_);
    renameOver(temporary_, target_);
    committed_ = true;
}

void FileReplacement::flushClosed(std::span<FileReplacement* const> replacements)
{
#if defined(__linux__)
    std::set<dev_t> flushed;
#endif
    for (const FileReplacement* replacement : replacements) {
        const fs::path& name = replacement->temporary_;
#if defined(_WIN32)
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool done = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
        const int reason = done ? 0 : int(GetLastError());
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
#else
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
#if defined(__linux__)
        // One syncfs() writes out everything of its file system, the other files of the batch on
        // it included.
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && flushed.contains(status.st_dev)) {
            ::close(fd);
            continue;
        }
        const bool done = fd >= 0 && ::syncfs(fd) == 0;
        if (done)
            flushed.insert(status.st_dev);
#else
        const bool done = fd >= 0 && ::fsync(fd) == 0;
#endif
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
#endif
        if (!done)
            raiseFault(PlatformFault::FWrite, {FilePaths::utf8(replacement->target_), SystemError::writeReason(reason)});
    }
}
