// vistrel-xyz: converts pictures to XYZ or PNG from the command line (vistrel-xyz --help).

#include "formats/standardformats.h"
#include "tools/batch.h"
#include "tools/commandline.h"

#include <QGuiApplication>

#include <cstdio>
#include <mutex>

namespace {

// The converter reports on standard error only what it was asked to do and why a file failed;
// Qt's own notes (such as the offscreen platform's) are not for its users.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Warnings about files that are converted all the same, one whole line at a time.
void printWarning(const QString& input, const QString& message)
{
    static std::mutex lineByLine;
    const std::lock_guard<std::mutex> lock(lineByLine);
    std::fprintf(stderr, "%s: warning: %s\n", qPrintable(input), message.toUtf8().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    // Metafiles are played onto images, which needs fonts but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(dropQtMessages);
    QGuiApplication application(argc, argv);

    QStringList arguments = QGuiApplication::arguments();
    arguments[0] = QStringLiteral("vistrel-xyz");
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    switch (parsed.action) {
    case CommandLine::Parsed::Action::Help:
        std::fputs(qPrintable(parsed.text), stdout);
        return 0;
    case CommandLine::Parsed::Action::Version:
        std::printf("vistrel-xyz %s\n", VISTREL_VERSION);
        return 0;
    case CommandLine::Parsed::Action::UsageError:
        std::fprintf(stderr, "vistrel-xyz: %s\nTry 'vistrel-xyz --help'.\n", qPrintable(parsed.text));
        return 2;
    case CommandLine::Parsed::Action::Convert:
        break;
    }

    const StandardFormats formats;
    Conversion::Settings settings = parsed.settings;
    settings.warn = printWarning;
    const auto failures = Batch::run(parsed.jobs, settings);
    int code = 0;
    for (size_t i = 0; i < failures.size(); ++i) {
        if (failures[i]) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(parsed.jobs[qsizetype(i)].input), failures[i]->toUtf8().constData());
            code = 1;
        }
    }
    return code;
}
