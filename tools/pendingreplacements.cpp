#include "tools/pendingreplacements.h"

#include "platform/exceptions.h"
#include "platform/filereplacement.h"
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
    held.file.reset();
    Interruption::forgetTemporary(held.temporary);
}

void PendingReplacements::hold(std::unique_ptr<FileReplacement> file, const QString& target)
{
    const std::lock_guard lock(mutex_);
    const QString temporary = file->temporaryFileName();
    held_.push_back({std::move(file), temporary, target});
}

bool PendingReplacements::holds(const QString& target)
{
    const std::lock_guard lock(mutex_);
    return std::any_of(held_.begin(), held_.end(), [&](const Held& held) { return held.target == target; });
}

std::vector<PendingReplacements::Outcome> PendingReplacements::finish()
{
    const std::lock_guard lock(mutex_);
    std::vector<Outcome> outcomes;
    std::vector<FileReplacement*> files;
    for (const Held& held : held_)
        files.push_back(held.file.get());
    QString flushFailure;
    try {
        FileReplacement::flushClosed(files);
    } catch (const Exception& e) {
        flushFailure = e.shellMessage();
    }
    for (Held& held : held_) {
        Outcome outcome{held.target, flushFailure};
        if (flushFailure.isEmpty()) {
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
