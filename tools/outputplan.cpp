#include "tools/outputplan.h"

#include <QDir>
#include <QFileInfo>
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

// Adds the pictures in folder and below it to found, as paths relative to root. Links to folders
// are not followed, and the folder whose resolved path is skipped is left out with everything
// below it.
void walk(const QDir& root, const QString& folder, const QString& skipped,
          const std::function<bool(const QString&)>& isPicture, QStringList& found)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink() && (skipped.isEmpty() || entry.canonicalFilePath() != skipped))
                walk(root, entry.filePath(), skipped, isPicture, found);
        } else if (entry.isFile() && isPicture(entry.filePath())) {
            found.append(root.relativeFilePath(entry.filePath()));
        }
    }
}

// The pictures below folder, as paths relative to it, sorted; a folder below it whose resolved
// path is skipped is left out.
QStringList picturesBelow(const QString& folder, const QString& skipped,
                          const std::function<bool(const QString&)>& isPicture)
{
    QStringList found;
    // Walked by its absolute path: relativeFilePath() takes a relative name for one already
    // relative to the folder.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    walk(root, root.path(), skipped, isPicture, found);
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

std::vector<QString> outputIdentities(const std::vector<Job>& jobs)
{
    std::vector<QString> identities;
    identities.reserve(jobs.size());
    for (const Job& job : jobs)
        identities.push_back(identity(job.output));
    return identities;
}

// outputReplacingInput() with the identities of the jobs' outputs, in the jobs' order.
QString outputReplacingInput(const std::vector<Job>& jobs, const std::vector<QString>& outputs)
{
    QSet<QString> inputs;
    for (const Job& job : jobs)
        inputs.insert(identity(job.input));
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (inputs.contains(outputs[i]))
            return QStringLiteral("the output \"%1\" would replace an input").arg(jobs[i].output);
    }
    return {};
}

} // namespace

QString outputReplacingInput(const std::vector<Job>& jobs)
{
    return outputReplacingInput(jobs, outputIdentities(jobs));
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
    // The outputs of earlier runs into a folder inside a tree are not pictures of the tree.
    const QString skipped = folderInfo.isDir() ? folderInfo.canonicalFilePath() : QString();
    for (const QString& input : request.inputs) {
        const QFileInfo info(input);
        if (request.recursive && !info.exists() && !info.isSymLink()) {
            plan.error = QStringLiteral("\"%1\" does not exist").arg(input);
            return plan;
        }
        if (info.isDir()) {
            if (!request.recursive) {
                plan.error = QStringLiteral("\"%1\" is a folder; -r converts the pictures in it and below").arg(input);
                return plan;
            }
            const QDir root(input);
            // The tree itself as the output folder is walked: its outputs are planned beside its
            // pictures, and one that would replace a picture is refused below.
            const QString skippedHere = skipped == info.canonicalFilePath() ? QString() : skipped;
            for (const QString& relative : picturesBelow(input, skippedHere, request.isPicture))
                plan.jobs.push_back({root.filePath(relative), out.filePath(outputName(relative, request.extension))});
        } else {
            plan.jobs.push_back({input, out.filePath(outputName(info.fileName(), request.extension))});
        }
    }
    const std::vector<QString> outputs = outputIdentities(plan.jobs);
    QSet<QString> written;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        if (written.contains(outputs[i])) {
            plan.error = QStringLiteral("two inputs would both be written to \"%1\"").arg(plan.jobs[i].output);
            return plan;
        }
        written.insert(outputs[i]);
    }
    plan.error = outputReplacingInput(plan.jobs, outputs);
    return plan;
}

} // namespace OutputPlan
