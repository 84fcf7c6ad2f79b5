#pragma once

#include "tools/commandline.h"

#include <QString>

#include <optional>
#include <vector>

// Runs conversions on every processor core, each file on its own; a failure of one file
// leaves the others to go on.
namespace Batch {

// The failure message of each job, in the jobs' order, or nothing where it succeeded.
std::vector<std::optional<QString>> run(const QList<CommandLine::Job>& jobs, const Conversion::Settings& settings);

} // namespace Batch
