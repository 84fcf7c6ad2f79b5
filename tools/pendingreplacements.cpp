/*
 * Collects closed replacement files from several threads, then flushes them together and commits
 * them one by one in the order they were held. One mutex guards the list in hold(), holds() and
 * finish(); whatever is still held at destruction is let go without a commit.
 */
#include "tools/pendingreplacements.h"

#include "base/exceptions.h"
#include "base/filereplacement.h"
#include "tools/interruption.h"

#include <algorithm>

PendingReplacements::PendingReplacements() = default;

PendingReplacements::~PendingReplacements()
{
    for (Held& held : held_)
        forget(held);
}

void PendingReplacements::forget(Held& held)
{
    if (!held.file)
        return;
    // The file goes first and the watch is told second, so a temporary file is never left on disk
    // unknown to the watch.
    held.file.reset();
    Interruption::forgetTemporary(held.temporary);
}

void PendingReplacements::hold(std::unique_ptr<FileReplacement> file, const std::filesystem::path& target)
{
    const std::lock_guard lock(mutex_);
    // Read before file is moved from, as forget() needs the name after the file object is gone.
    std::filesystem::path temporary = file->temporaryFileName();
    held_.push_back({std::move(file), std::move(temporary), target});
}

bool PendingReplacements::holds(const std::filesystem::path& target)
{
    const std::lock_guard lock(mutex_);
    // Compares the exact spelling: "out//a" and "out/a" are equal as paths but differ here.
    return std::ranges::any_of(held_, [&](const Held& held) { return held.target.native() == target.native(); });
}

std::vector<PendingReplacements::Outcome> PendingReplacements::finish()
{
    const std::lock_guard lock(mutex_);
    std::vector<Outcome> outcomes;
    std::vector<FileReplacement*> files;
    for (const Held& held : held_)
        files.push_back(held.file.get());
    std::string flushFailure;
    try {
        FileReplacement::flushClosed(files);
    } catch (const Exception& e) {
        flushFailure = e.shellMessage();
    }
    for (Held& held : held_) {
        // A failed flush is reported for each target and none is committed; a failed commit
        // concerns its own target only.
        Outcome outcome{held.target, flushFailure};
        if (flushFailure.empty()) {
            try {
                held.file->commit();
            } catch (const Exception& e) {
                outcome.failure = e.shellMessage();
            }
        }
        forget(held);
        outcomes.push_back(outcome);
    }
    held_.clear();
    return outcomes;
}
