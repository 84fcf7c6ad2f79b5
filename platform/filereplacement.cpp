/*
 * Writes a file by way of a temporary beside it, so that the target keeps its old contents until
 * the new ones are complete. The constructor reserves the temporary and opens a stream on it, the
 * caller writes through stream(), and commit() closes it and renames it over the target. Without a
 * successful commit() the destructor deletes the temporary. For a batch, call closeUnflushed() on
 * each replacement, then flushClosed() on all, then commit() on each.
 */
#include "platform/filereplacement.h"

#include "platform/exceptions.h"
#include "platform/filestream.h"
#include "platform/platformfaults.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <QTemporaryFile>
#include <windows.h>
#else
#include "platform/plainfiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void refuseCreate(const QString& fileName, const FailureArgument& reason)
{
    // The inner pair is one argument in two forms: the full native path for the window, the name
    // as given for the shell.
    raiseFault(PlatformFault::FCreate,
               {{QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), fileName}, reason});
}

// Makes a new, empty file of a unique name beginning with fileName and answers its name.
QString reserveTemporary(const QString& fileName)
{
#if defined(Q_OS_WIN)
    QTemporaryFile reserved(fileName + QStringLiteral(".XXXXXX"));
    // The reserved file has to outlive this local object, which would otherwise delete it on
    // return.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        refuseCreate(fileName, FailureArgument(reserved.errorString()));
    return reserved.fileName();
#else
    const std::optional<PlainFiles::Temporary> reserved = PlainFiles::reserveTemporary(QFile::encodeName(fileName).toStdString());
    if (!reserved)
        refuseCreate(fileName, SystemError::writeReason(errno));
    ::close(reserved->fd);
    return QFile::decodeName(QByteArray::fromStdString(reserved->name));
#endif
}

// Renames from over to, replacing to; raises EFCreateError naming to when the system refuses.
void renameOver(const QString& from, const QString& to)
{
#if defined(Q_OS_WIN)
    const auto source = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16());
    const auto target = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16());
    if (!MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        refuseCreate(to, SystemError::writeReason(int(GetLastError())));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        refuseCreate(to, SystemError::writeReason(errno));
#endif
}

// Gives the temporary file the target's permissions, or read-write for the owner and read for
// everyone else when there is no target.
void givePermissions(const QString& temporary, const QString& target)
{
#if defined(Q_OS_WIN)
    const QFileDevice::Permissions permissions = QFileInfo::exists(target)
        ? QFile::permissions(target)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
              | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporary, permissions);
#else
    ::chmod(QFile::encodeName(temporary).constData(), PlainFiles::replacementMode(QFile::encodeName(target).constData()));
#endif
}

} // namespace

FileReplacement::FileReplacement(const QString& fileName)
    : target_(fileName), replacesFile_(QFileInfo::exists(fileName))
{
    // The temporary's name begins with the target's, which puts both in one directory; rename()
    // cannot move a file between file systems.
    temporary_ = reserveTemporary(fileName);
    try {
        stream_ = std::make_unique<TFileStream>(temporary_, TFileStream::Mode::Create, fileName);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the temporary must be removed
        // here.
        QFile::remove(temporary_);
        throw;
    }
}

FileReplacement::~FileReplacement()
{
    // The stream is closed first because Windows may refuse to remove a file that is still open.
    stream_.reset();
    if (!committed_)
        QFile::remove(temporary_);
}

TStream& FileReplacement::stream()
{
    // Valid only until closeUnflushed() or commit(), both of which destroy the stream.
    return *stream_;
}

void FileReplacement::closeUnflushed()
{
    stream_.reset();
}

void FileReplacement::commit()
{
    // A target that did not exist at construction has no old contents to lose, so its flush is
    // skipped. After closeUnflushed() stream_ is null and flushing is left to flushClosed().
    if (stream_ && replacesFile_)
        stream_->flushToDisk();
    stream_.reset();
    // Precedes the rename, both because the old target's permissions can no longer be read
    // afterwards and so that the target does not appear under its name with the temporary's own.
    givePermissions(temporary_, target_);
    renameOver(temporary_, target_);
    // Set last: if the rename raises, the destructor still removes the temporary.
    committed_ = true;
}

// Reopens each temporary by name, so it must run after the streams are closed and before any
// commit() renames them away. The first failure raises, naming the target rather than the
// temporary, and leaves the rest of the batch unflushed.
void FileReplacement::flushClosed(std::span<FileReplacement* const> replacements)
{
#if defined(Q_OS_LINUX)
    std::set<dev_t> flushed;
#endif
    for (const FileReplacement* replacement : replacements) {
        const QString& name = replacement->temporary_;
#if defined(Q_OS_WIN)
        const auto path = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(name).utf16());
        const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool done = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
        const int reason = done ? 0 : int(GetLastError());
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
#else
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
#if defined(Q_OS_LINUX)
        // One syncfs() writes out everything of its file system, the other files of the batch on
        // it included.
        struct stat status {};
        // With three files on one device, the first triggers syncfs() and the other two are closed
        // and skipped here.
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
        // Read before close(), which may change errno itself.
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
#endif
        if (!done)
            raiseFault(PlatformFault::FWrite, {replacement->target_, SystemError::writeReason(reason)});
    }
}
