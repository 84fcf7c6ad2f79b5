// Replays the kept fuzz findings: every file under FINDINGS/<extension>/ goes through the same
// load and drawing as the fuzz target of that extension. Each must end in one of our failures
// or load; anything else that escapes (std::bad_alloc, a foreign exception) fails the replay.
// A crash or a sanitizer report ends the process, which fails it too.
//   fuzz_replay FINDINGS

#include "fuzz/loadanddraw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

// Prints the outcome of one finding; false when it is a fault.
bool replay(const QString& extension, const QFileInfo& finding)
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
    if (outcome.loaded)
        std::printf("ok   %s: loaded %d x %d%s\n", name.constData(), outcome.width, outcome.height,
                    outcome.drawn ? ", drawn" : ", not drawn");
    else
        std::printf("ok   %s: %s \"%s\"\n", name.constData(), qPrintable(outcome.failureClass),
                    outcome.failure.toUtf8().constData());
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
    int count = 0;
    int faults = 0;
    const QDir::Filters files = QDir::Files | QDir::NoDotAndDotDot;
    for (const QFileInfo& kind : findings.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QFileInfo& finding : QDir(kind.filePath()).entryInfoList(files, QDir::Name)) {
            ++count;
            if (!replay(kind.fileName(), finding))
                ++faults;
        }
    }
    std::printf("%d findings replayed, %d faults\n", count, faults);
    return faults == 0 ? 0 : 1;
}
