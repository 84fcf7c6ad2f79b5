#include "tools/batch.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace Batch {

std::vector<std::optional<QString>> run(const QList<CommandLine::Job>& jobs, const Conversion::Settings& settings)
{
    std::vector<std::optional<QString>> failures(size_t(jobs.size()));
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < jobs.size(); i = next++) {
            try {
                Conversion::convert(jobs[i].input, jobs[i].output, settings);
            } catch (const Exception& e) {
                failures[size_t(i)] = e.message();
            } catch (const std::bad_alloc&) {
                failures[size_t(i)] = QStringLiteral("not enough memory");
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype workers = std::min<qsizetype>(cores, jobs.size());
    std::vector<std::thread> threads;
    for (qsizetype t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return failures;
}

} // namespace Batch
