#include "tools/outputplan.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace OutputPlan {

namespace {

// The name a file is known by for comparing paths: the resolved path of an existing file, the
// cleaned absolute path of one still to be written (below a resolved existing folder).
QString identity(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().exists() ? info.absoluteDir().canonicalPath() : info.absolutePath();
    return QDir::cleanPath(folder + '/' + info.fileName());
}

// The pictures below folder, as paths relative to it, sorted.
QStringList picturesBelow(const QString& folder, const std::function<bool(const QString&)>& isPicture)
{
    QStringList found;
    // Walked by its absolute path: relativeFilePath() takes a relative name for one already
    // relative to the folder.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPicture(path))
            found.append(root.relativeFilePath(path));
    }
    std::sort(found.begin(), found.end());
    return found;
}

QString outputName(const QString& relative, const QString& extension)
{
    const QFileInfo info(relative);
    const QString name = info.completeBaseName() + '.' + extension;
    const QString dir = info.path();
    return dir == QLatin1String(".") ? name : dir + '/' + name;
}

} // namespace

QString outputReplacingInput(const std::vector<Job>& jobs)
{
    QSet<QString> inputs;
    for (const Job& job : jobs)
        inputs.insert(identity(job.input));
    for (const Job& job : jobs) {
        if (inputs.contains(identity(job.output)))
            return QStringLiteral("the output \"%1\" would replace an input").arg(job.output);
    }
    return {};
}

Plan make(const Request& request)
{
    Plan plan;
    const QFileInfo folderInfo(request.folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        plan.error = QStringLiteral("\"%1\" is a file, not a folder to write into").arg(request.folder);
        return plan;
    }
    const QDir out(request.folder);
    for (const QString& input : request.inputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            if (!request.recursive) {
                plan.error = QStringLiteral("\"%1\" is a folder; -r converts the pictures in it and below").arg(input);
                return plan;
            }
            const QDir root(input);
            for (const QString& relative : picturesBelow(input, request.isPicture))
                plan.jobs.push_back({root.filePath(relative), out.filePath(outputName(relative, request.extension))});
        } else {
            plan.jobs.push_back({input, out.filePath(outputName(info.fileName(), request.extension))});
        }
    }
    QHash<QString, QString> written; // output identity -> output as named
    for (const Job& job : plan.jobs) {
        const QString key = identity(job.output);
        if (written.contains(key)) {
            plan.error = QStringLiteral("two inputs would both be written to \"%1\"").arg(job.output);
            return plan;
        }
        written.insert(key, job.output);
    }
    plan.error = outputReplacingInput(plan.jobs);
    return plan;
}

} // namespace OutputPlan
