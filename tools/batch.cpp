#include "tools/batch.h"

#include "platform/exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

namespace Batch {

namespace {

void convertOne(const OutputPlan::Job& job, const Conversion::Settings& settings)
{
    const QFileInfo output(job.output);
    if (!output.absoluteDir().exists() && !QDir().mkpath(output.absolutePath()))
        throw EFCreateError(QStringLiteral("the folder \"%1\" could not be created").arg(output.path()));
    Conversion::convert(job.input, job.output, settings);
}

} // namespace

int workerCount(int requested, size_t jobs)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = requested > 0 ? requested : cores;
    return int(std::max<size_t>(1, std::min(size_t(wanted), jobs)));
}

void run(const std::vector<OutputPlan::Job>& jobs, const Conversion::Settings& settings, const Options& options,
         Progress& progress)
{
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (options.keepExisting && QFileInfo::exists(jobs[i].output)) {
                progress.finished(i, Progress::Outcome::Skipped);
                continue;
            }
            try {
                convertOne(jobs[i], settings);
                progress.finished(i, Progress::Outcome::Converted);
            } catch (const Exception& e) {
                progress.finished(i, Progress::Outcome::Failed, e.message());
            } catch (const std::bad_alloc&) {
                progress.finished(i, Progress::Outcome::Failed, QStringLiteral("not enough memory"));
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
}

} // namespace Batch
