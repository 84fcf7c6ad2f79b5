#pragma once

#include "tools/conversion.h"
#include "tools/outputplan.h"

#include <QString>
#include <QStringList>

// The arguments of vistrel-xyz:
//   vistrel-xyz INPUT OUTPUT [--level N] [-n] [--quantize [--dither LEVEL]]
//               [--transparent #RRGGBB|auto|alpha [--key-colour #RRGGBB]]
//   vistrel-xyz INPUT... -o FOLDER [-r] [-n] [--to xyz|png] [--jobs N] [--quiet] and the same options
//   vistrel-xyz --help | --version
namespace CommandLine {

using Job = OutputPlan::Job;

struct Parsed {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::UsageError;
    QString text; // the help text, or what is wrong with the arguments
    std::vector<Job> jobs;
    Conversion::Settings settings;
    QString folder;            // with -o: the output folder, to be made when missing
    int workers = 0;           // --jobs; 0: one per processor core
    bool keepExisting = false; // -n
    bool quiet = false;        // --quiet: no progress line, no summary
};

// arguments: as the program got them, the program's name first (its base name is the name the
// help shows). isPicture: whether a file found in a folder with -r is one to convert.
Parsed parse(const QStringList& arguments, const std::function<bool(const QString&)>& isPicture);

} // namespace CommandLine
