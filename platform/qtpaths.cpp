/*
 * Converts names through wide strings on Windows and elsewhere through QFile's encoding of file
 * names, so both directions must use the same pair.
 */
#include "platform/qtpaths.h"

#include <QFile>

namespace QtPaths {

std::filesystem::path toPath(const QString& fileName)
{
#if defined(Q_OS_WIN)
    return std::filesystem::path(fileName.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

QString fromPath(const std::filesystem::path& path)
{
#if defined(Q_OS_WIN)
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace QtPaths
