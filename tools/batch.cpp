/*
 * Converts a list of jobs on several threads, the calling one among them, which draw the next
 * index from one atomic counter until none is left. Each job is skipped, converted or failed on
 * its own and reported as soon as that is known; an output held in the shared replacements is
 * reported only after the threads have joined, once finish() has told how it went. Folders,
 * replacements and progress are shared, so their methods are called from several threads at once.
 */
#include "tools/batch.h"

#include "base/exceptions.h"
#include "base/filepaths.h"
#include "base/platformfaults.h"
#include "tools/outputfolders.h"
#include "tools/pathnames.h"
#include "tools/pendingreplacements.h"
#include "tools/standardstreams.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace Batch {

namespace {

// Converts one job, its output's folder made for it and held while it is written.
void convertOne(const OutputPlan::Job& job, const Conversion::Settings& settings, OutputFolders& folders)
{
    if (StandardStreams::isDash(job.output)) {
        Conversion::convert(job.input, job.output, settings);
        return;
    }
    const std::filesystem::path folder = FilePaths::fromUtf8(PathNames::folderOf(FilePaths::utf8(job.output)));
    // Held before the conversion and released on both ways out, so that each hold has one release;
    // the flag says whether the job failed.
    folders.hold(folder);
    try {
        Conversion::convert(job.input, job.output, settings);
    } catch (...) {
        folders.release(folder, true);
        throw;
    }
    folders.release(folder, false);
}

} // namespace

int workerCount(int requested, size_t jobs)
{
    // hardware_concurrency() may return 0 when the count is unknown; that counts as one core.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = requested > 0 ? requested : cores;
    // With 8 cores, 3 jobs give 3 workers; an empty list gives 1, the calling thread.
    return int(std::max<size_t>(1, std::min(size_t(wanted), jobs)));
}

void run(const std::vector<OutputPlan::Job>& jobs, const Conversion::Settings& settings, const Options& options,
         Progress& progress)
{
    OutputFolders folders;
    // Outputs of a batch that replace files share one flush at the end; a single one is flushed
    // on its own, which costs less than flushing its whole file system.
    PendingReplacements replacements;
    Conversion::Settings batchSettings = settings;
    if (jobs.size() > 1)
        batchSettings.replacements = &replacements;
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            std::error_code ignored;
            if (options.keepExisting && std::filesystem::exists(jobs[i].output, ignored)) {
                progress.finished(i, Progress::Outcome::Skipped);
                continue;
            }
            try {
                convertOne(jobs[i], batchSettings, folders);
                if (!replacements.holds(jobs[i].output))
                    progress.finished(i, Progress::Outcome::Converted);
            } catch (const Exception& e) {
                progress.finished(i, Progress::Outcome::Failed, e.shellMessage());
            } catch (const std::bad_alloc&) {
                progress.finished(i, Progress::Outcome::Failed, faultShellText(PlatformFault::OutOfResources));
            }
        }
    };
    const int workers = workerCount(options.workers, jobs.size());
    std::vector<std::thread> threads;
    for (int t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    // The outputs that replace files, flushed together and renamed now.
    std::map<std::filesystem::path::string_type, size_t> indexOf;
    // Outcomes name their target, not their job, so the index is looked up by the exact path; at()
    // throws for a path no job has.
    for (size_t i = 0; i < jobs.size(); ++i)
        indexOf[jobs[i].output.native()] = i;
    for (const PendingReplacements::Outcome& outcome : replacements.finish()) {
        const size_t i = indexOf.at(outcome.target.native());
        if (outcome.failure.empty())
            progress.finished(i, Progress::Outcome::Converted);
        else
            progress.finished(i, Progress::Outcome::Failed, outcome.failure);
    }
}

} // namespace Batch
