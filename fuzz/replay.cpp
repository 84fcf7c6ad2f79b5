// Replays the kept fuzz findings: every file under FINDINGS/<extension>/ goes through the same
// load and drawing as the fuzz target of that extension, and must end as FINDINGS/outcomes.tsv
// says: loaded, or failed with the class and message recorded there. A finding without a line
// there, a line without its finding, another outcome, or anything that escapes (std::bad_alloc,
// a foreign exception) fails the replay; a crash or a sanitizer report ends the process, which
// fails it too. A folder without findings fails as a missing one does: a replay that looked at
// nothing has checked nothing.
//   fuzz_replay FINDINGS

#include "fuzz/loadanddraw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// The file beside the findings that records what each one must end in. One line per finding:
// its path under the findings folder, a tab, then "loads", or the failure's class, a tab and
// its message as raised, with a backslash, a tab, a carriage return and a line feed in it written
// as \\, \t, \r and \n (PNG messages hold line breaks). Empty lines and lines starting with "#"
// are skipped.
const QString ManifestName = QStringLiteral("outcomes.tsv");
const QString Loads = QStringLiteral("loads");

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The outcome of a finding as the manifest writes it.
QString described(const LoadAndDraw::Outcome& outcome)
{
    return outcome.loaded ? Loads : outcome.failureClass + QLatin1Char('\t') + escaped(outcome.failure);
}

// The expected outcome of each finding by its path; nothing when the manifest cannot be read or
// holds a malformed line.
std::optional<QMap<QString, QString>> readManifest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "fuzz_replay: no manifest %s\n", qPrintable(path));
        return std::nullopt;
    }
    QMap<QString, QString> expected;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString outcome = tab < 0 ? QString() : line.mid(tab + 1);
        const bool wellFormed = tab > 0 && (outcome == Loads || outcome.count(QLatin1Char('\t')) == 1);
        if (!wellFormed || expected.contains(line.left(tab))) {
            std::fprintf(stderr, "fuzz_replay: %s:%d: not \"PATH<tab>loads\" or \"PATH<tab>CLASS<tab>MESSAGE\", or a "
                                 "path listed twice\n",
                         qPrintable(path), lineNumber);
            return std::nullopt;
        }
        expected.insert(line.left(tab), outcome);
    }
    return expected;
}

// Replays one finding and prints its outcome; false when it is not the expected one.
bool replay(const QString& extension, const QFileInfo& finding, const std::optional<QString>& expected)
{
    const QByteArray name = (extension + QLatin1Char('/') + finding.fileName()).toUtf8();
    QFile file(finding.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("FAIL %s: cannot be read\n", name.constData());
        return false;
    }
    const QByteArray input = file.readAll();
    LoadAndDraw::Outcome outcome;
    try {
        outcome = LoadAndDraw::run(extension, input);
    } catch (const std::exception& e) {
        std::printf("FAIL %s: %s escaped\n", name.constData(), e.what());
        return false;
    } catch (...) {
        std::printf("FAIL %s: a foreign exception escaped\n", name.constData());
        return false;
    }
    const QString got = described(outcome);
    const QByteArray shown = QString(got).replace(QLatin1Char('\t'), QLatin1Char(' ')).toUtf8();
    if (!expected) {
        std::printf("FAIL %s: %s, but %s has no line for it\n", name.constData(), shown.constData(),
                    qPrintable(ManifestName));
        return false;
    }
    if (got != *expected) {
        std::printf("FAIL %s: %s, expected %s\n", name.constData(), shown.constData(),
                    QString(*expected).replace(QLatin1Char('\t'), QLatin1Char(' ')).toUtf8().constData());
        return false;
    }
    if (outcome.loaded)
        std::printf("ok   %s: loaded %d x %d%s\n", name.constData(), outcome.width, outcome.height,
                    outcome.drawn ? ", drawn" : ", not drawn");
    else
        std::printf("ok   %s: %s\n", name.constData(), shown.constData());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay FINDINGS_FOLDER\n");
        return 2;
    }
    const QDir findings(QString::fromLocal8Bit(argv[1]));
    if (!findings.exists()) {
        std::fprintf(stderr, "fuzz_replay: no folder %s\n", argv[1]);
        return 2;
    }
    const QDir::Filters files = QDir::Files | QDir::NoDotAndDotDot;
    const QFileInfoList kinds = findings.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    qsizetype present = 0;
    for (const QFileInfo& kind : kinds)
        present += QDir(kind.filePath()).entryInfoList(files).size();
    if (present == 0) {
        std::fprintf(stderr, "fuzz_replay: no findings in %s\n", argv[1]);
        return 2;
    }
    std::optional<QMap<QString, QString>> expected = readManifest(findings.filePath(ManifestName));
    if (!expected)
        return 2;

    int count = 0;
    int faults = 0;
    for (const QFileInfo& kind : kinds) {
        for (const QFileInfo& finding : QDir(kind.filePath()).entryInfoList(files, QDir::Name)) {
            ++count;
            const QString key = kind.fileName() + QLatin1Char('/') + finding.fileName();
            const auto listed = expected->constFind(key);
            if (!replay(kind.fileName(), finding,
                        listed == expected->cend() ? std::nullopt : std::optional<QString>(*listed)))
                ++faults;
            expected->remove(key);
        }
    }
    for (const QString& missing : expected->keys()) {
        std::printf("FAIL %s: listed in %s, but no such finding\n", qPrintable(missing), qPrintable(ManifestName));
        ++faults;
    }
    std::printf("%d findings replayed, %d faults\n", count, faults);
    return faults == 0 ? 0 : 1;
}
