// vistrel-xyz: converts pictures to XYZ or PNG from the command line (vistrel-xyz --help).

#include "base/filepaths.h"
#include "formats/codectable.h"
#include "tools/batch.h"
#include "tools/commandline.h"
#include "tools/interruption.h"
#include "tools/progress.h"
#include "tools/standardstreams.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

bool isPicture(const std::filesystem::path& fileName)
{
    return CodecTable::byExtension(CodecTable::extensionOf(FilePaths::utf8(fileName))) != nullptr;
}

// The program as the help's usage line and the messages name it: the file it was started as,
// without its folder.
std::string programName(int argc, char* argv[])
{
    const std::string name = argc > 0 && argv[0] ? FilePaths::utf8(std::filesystem::path(argv[0]).filename()) : "";
    return name.empty() ? "vistrel-xyz" : name;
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
    const std::string name = programName(argc, argv);
    // An argument is taken as its bytes: a file name need not be valid UTF-8 to be found.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    const CommandLine::Parsed parsed = CommandLine::parse(name, arguments, isPicture);
    switch (parsed.action) {
    case CommandLine::Parsed::Action::Help:
        std::fputs(parsed.text.c_str(), stdout);
        return 0;
    case CommandLine::Parsed::Action::Version:
        std::printf("%s %s\n", name.c_str(), VISTREL_VERSION);
        return 0;
    case CommandLine::Parsed::Action::UsageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), parsed.text.c_str(), name.c_str());
        return 2;
    case CommandLine::Parsed::Action::Convert:
        break;
    }

    const CodecTable::Reading reading;

    const bool folderRun = !parsed.folder.empty();
    std::vector<std::string> inputs, outputs;
    for (const CommandLine::Job& job : parsed.jobs) {
        inputs.push_back(StandardStreams::inputName(job.input));
        outputs.push_back(StandardStreams::outputName(job.output));
    }
    Progress progress(stderr, std::move(inputs), std::move(outputs),
                      folderRun && !parsed.quiet && isatty(STDERR_FILENO), parsed.verbose);
    const Interruption::Report report([&progress](const char* signal) { progress.stopped(signal); });
    Conversion::Settings settings = parsed.settings;
    settings.warn = [&progress](const std::string& input, const std::string& message) {
        progress.warn(input, message);
    };
    Batch::run(parsed.jobs, settings, {parsed.workers, parsed.keepExisting}, progress);
    if (folderRun && !parsed.quiet)
        progress.summarize();
    else
        progress.clearLine();
    return progress.failed() > 0 ? 1 : 0;
}
