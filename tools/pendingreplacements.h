#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FileReplacement;

// Outputs of a batch that replace existing files, held back until the batch ends so that the
// batch flushes the disk once instead of once a file: each is written whole to its temporary
// file and waits here; finish() flushes them all at once (FileReplacement::flushClosed()) and
// then renames each over its target. An existing output is thus still replaced only by a complete
// new file, and a run stopped before the end leaves every old output as it was: the temporary
// files stay known to the interruption watch until they are renamed or removed. Threads may hold
// files at once.
class PendingReplacements {
public:
    PendingReplacements();
    PendingReplacements(const PendingReplacements&) = delete;
    PendingReplacements& operator=(const PendingReplacements&) = delete;
    ~PendingReplacements();

    // Takes a replacement closed with FileReplacement::closeUnflushed(), its target named as the
    // job names it.
    void hold(std::unique_ptr<FileReplacement> file, const std::filesystem::path& target);
    // Whether the output named target (spelt as the job spells it) waits here.
    bool holds(const std::filesystem::path& target);

    struct Outcome {
        std::filesystem::path target;
        std::string failure; // the shell text of the failure, empty when the file replaced its target
    };
    // Flushes and renames every file held; answers each target's outcome.
    std::vector<Outcome> finish();

private:
    struct Held {
        std::unique_ptr<FileReplacement> file;
        std::filesystem::path temporary;
        std::filesystem::path target;
    };
    void forget(Held& held);

    std::mutex mutex_;
    std::vector<Held> held_;
};
