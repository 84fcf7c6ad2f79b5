#include "tools/outputfolders.h"

#include "platform/systemerror.h"
#include "tools/convertererrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

QStringList OutputFolders::chain(const QString& folder)
{
    QStringList folders;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        folders.append(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return folders;
        path = parent;
    }
}

void OutputFolders::hold(const QString& folder)
{
    const std::lock_guard<std::mutex> guard(lock_);
    const QStringList folders = chain(folder);
    // Made from the first missing one down; the ones above that are there already.
    qsizetype missing = 0;
    while (missing < folders.size() && !QFileInfo(folders[missing]).isDir())
        ++missing;
    for (qsizetype i = missing - 1; i >= 0; --i) {
        if (::mkdir(QFile::encodeName(folders[i]).constData(), 0777) != 0 && errno != EEXIST) {
            const int reason = errno;
            // The part made so far was made for this output alone.
            for (qsizetype j = i + 1; j < missing; ++j) {
                if (made_.value(folders[j]) == 0 && made_.contains(folders[j])) {
                    ::rmdir(QFile::encodeName(folders[j]).constData());
                    made_.remove(folders[j]);
                }
            }
            raiseFault(ConverterFault::FolderNotMade,
                       {QDir::toNativeSeparators(folders[i]), SystemError::writeReason(reason)});
        }
        made_.insert(folders[i], 0);
    }
    for (const QString& path : folders) {
        const auto found = made_.find(path);
        if (found != made_.end())
            ++found.value();
    }
}

void OutputFolders::release(const QString& folder, bool failed)
{
    const std::lock_guard<std::mutex> guard(lock_);
    for (const QString& path : chain(folder)) {
        const auto found = made_.find(path);
        if (found == made_.end())
            continue;
        --found.value();
        // rmdir removes an empty folder only: one that holds an output written stays.
        if (failed && found.value() == 0 && ::rmdir(QFile::encodeName(path).constData()) == 0)
            made_.erase(found);
    }
}
