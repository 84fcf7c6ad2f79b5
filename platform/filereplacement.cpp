#include "platform/filereplacement.h"

#include "platform/exceptions.h"
#include "platform/filestream.h"
#include "platform/platformfaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#endif

namespace {

[[noreturn]] void refuseCreate(const QString& fileName, const QString& reason)
{
    raiseFault(PlatformFault::FCreate, {QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), reason});
}

// Renames from over to, replacing to; answers the system's reason on failure, empty on success.
QString renameOver(const QString& from, const QString& to)
{
#if defined(Q_OS_WIN)
    const auto source = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16());
    const auto target = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16());
    if (MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return qt_error_string(int(GetLastError()));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return qt_error_string(errno);
#endif
}

} // namespace

FileReplacement::FileReplacement(const QString& fileName) : target_(fileName)
{
    QTemporaryFile reserved(fileName + QStringLiteral(".XXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        refuseCreate(fileName, reserved.errorString());
    temporary_ = reserved.fileName();
    reserved.close();
    try {
        stream_ = std::make_unique<TFileStream>(temporary_, TFileStream::Mode::Create);
    } catch (...) {
        QFile::remove(temporary_);
        throw;
    }
}

FileReplacement::~FileReplacement()
{
    stream_.reset();
    if (!committed_)
        QFile::remove(temporary_);
}

TStream& FileReplacement::stream()
{
    return *stream_;
}

void FileReplacement::commit()
{
    if (!stream_->flushToDisk())
        raiseFault(PlatformFault::Write);
    stream_.reset();
    const QFileDevice::Permissions permissions = QFileInfo::exists(target_)
        ? QFile::permissions(target_)
        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
              | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporary_, permissions);
    const QString reason = renameOver(temporary_, target_);
    if (!reason.isEmpty())
        refuseCreate(target_, reason);
    committed_ = true;
}
