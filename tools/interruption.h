#pragma once

#include <filesystem>
#include <functional>
#include <memory>

// Removes the converter's unfinished output files when the run is interrupted (SIGINT, SIGTERM,
// SIGHUP), lets the run say how far it came, then ends the process by the same signal, as it
// would have ended without us.
//
// A Watch blocks those signals in the thread that makes it and in every thread started after
// it, so make it first thing in main(); a thread of its own waits for them. The temporary files
// are made and recorded under one lock that the watching thread takes, and keeps, before it
// removes them: a file is either recorded before an interruption is handled or never made.
namespace Interruption {

class Watch {
public:
    Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    // Stops watching and lets a signal that came in the meantime take its usual effect.
    ~Watch();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Runs create, which makes a temporary file and answers its name, and records the name for
// removal on interruption. Works the same without a Watch (nothing is then removed for it).
void addTemporary(const std::function<std::filesystem::path()>& create);
// Forgets a temporary file that has been renamed or removed.
void forgetTemporary(const std::filesystem::path& name);

// While it lives, an interruption calls report with the signal's name ("SIGINT") on the watching
// thread, after the temporary files are removed and before the process ends; no temporary file
// is made from then on. report must not make or forget temporary files.
class Report {
public:
    explicit Report(std::function<void(const char* signal)> report);
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report();
};

} // namespace Interruption
