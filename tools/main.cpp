// vistrel-xyz: converts pictures to XYZ or PNG from the command line (vistrel-xyz --help).

#include "formats/codectable.h"
#include "formats/readingapplication.h"
#include "imaging/fileformats.h"
#include "tools/batch.h"
#include "tools/commandline.h"
#include "tools/interruption.h"
#include "tools/standardstreams.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

bool isPicture(const QString& fileName)
{
    return CodecTable::byExtension(fileNameExtension(fileName)) != nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
#if defined(__GLIBC__)
    // A batch allocates and frees the same few buffers (files, images, the encoders' state) once a
    // file: kept in the heap instead of handed back to the system each time, they cost no page
    // faults and no flushes of the address space the next time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // Before any thread is started, so that every thread leaves the signals to the watch.
    const Interruption::Watch interruptionWatch;
    // The program is named by its file name alone, in the help's usage line as in messages.
    QByteArray name = argc > 0 ? QFileInfo(QFile::decodeName(argv[0])).fileName().toLocal8Bit() : QByteArray();
    if (name.isEmpty())
        name = "vistrel-xyz";
    std::vector<char*> arguments(argv, argv + argc);
    if (arguments.empty())
        arguments.push_back(nullptr);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;
    ReadingApplication application(count, arguments.data());

    const CommandLine::Parsed parsed = CommandLine::parse(QCoreApplication::arguments(), isPicture);
    switch (parsed.action) {
    case CommandLine::Parsed::Action::Help:
        std::fputs(qPrintable(parsed.text), stdout);
        return 0;
    case CommandLine::Parsed::Action::Version:
        std::printf("%s %s\n", name.constData(), VISTREL_VERSION);
        return 0;
    case CommandLine::Parsed::Action::UsageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.constData(), qPrintable(parsed.text), name.constData());
        return 2;
    case CommandLine::Parsed::Action::Convert:
        break;
    }

    std::vector<QString> read;
    for (const CommandLine::Job& job : parsed.jobs)
        read.push_back(job.input);
    application.prepareFor(read);

    const bool folderRun = !parsed.folder.isEmpty();
    std::vector<QString> inputs, outputs;
    for (const CommandLine::Job& job : parsed.jobs) {
        inputs.push_back(StandardStreams::inputName(job.input));
        outputs.push_back(StandardStreams::outputName(job.output));
    }
    Progress progress(stderr, std::move(inputs), std::move(outputs),
                      folderRun && !parsed.quiet && isatty(STDERR_FILENO), parsed.verbose);
    const Interruption::Report report([&progress](const char* signal) { progress.stopped(signal); });
    Conversion::Settings settings = parsed.settings;
    settings.warn = [&progress](const QString& input, const QString& message) { progress.warn(input, message); };
    Batch::run(parsed.jobs, settings, {parsed.workers, parsed.keepExisting}, progress);
    if (folderRun && !parsed.quiet)
        progress.summarize();
    else
        progress.clearLine();
    return progress.failed() > 0 ? 1 : 0;
}
