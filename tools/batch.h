#pragma once

#include "tools/conversion.h"
#include "tools/outputplan.h"
#include "tools/progress.h"

#include <vector>

// Runs the conversions of a batch on a number of worker threads, each file on its own; a failure
// of one file leaves the others to go on. The output's folder is made when missing, and removed
// again when the run made it and nothing was written into it (OutputFolders).
namespace Batch {

struct Options {
    int workers = 0;           // threads converting at once; 0: one per processor core
    bool keepExisting = false; // an output that exists already is skipped, not replaced
};

// The workers a run uses: options.workers, or the processor cores for 0, never more than jobs.
int workerCount(int requested, size_t jobs);

// Reports each job's outcome to progress, in whatever order they finish: a failure with the
// failure's shell text.
void run(const std::vector<OutputPlan::Job>& jobs, const Conversion::Settings& settings, const Options& options,
         Progress& progress);

} // namespace Batch
