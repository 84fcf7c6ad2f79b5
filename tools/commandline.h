#pragma once

#include "tools/conversion.h"
#include "tools/outputplan.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The arguments of vistrel-xyz:
//   vistrel-xyz INPUT OUTPUT [-n] [-v] [--level N] [--quantize [--dither LEVEL]]
//               [--transparent #RRGGBB|auto|alpha [--key-colour #RRGGBB]] [--index0-transparent]
//   vistrel-xyz - OUTPUT [--from FORMAT] ...; vistrel-xyz INPUT - --to xyz|png ...
//   vistrel-xyz INPUT... -o FOLDER [-r] [-n] [-v] [--to xyz|png] [--jobs N] [--quiet] and the same
//               options
//   vistrel-xyz --help | --version
// Everything that is wrong with them is a usage error, found before anything is read or written:
// an unknown option (named with its dashes), options that go together missing each other, options
// for the other output format than the one chosen (--level, --quantize, --dither, --transparent,
// --key-colour with PNG output; --index0-transparent with XYZ output), -r naming something that
// does not exist, a single output in a folder that does not exist, and the plan's refusals
// (OutputPlan::make).
namespace CommandLine {

using Job = OutputPlan::Job;

struct Parsed {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::UsageError;
    std::string text; // the help text, or what is wrong with the arguments (UTF-8)
    std::vector<Job> jobs;
    Conversion::Settings settings;
    std::string folder;        // with -o: the output folder, made when the first output goes into it
    int workers = 0;           // --jobs; 0: one per processor core
    bool keepExisting = false; // -n
    bool quiet = false;        // --quiet: no progress line, no summary
    bool verbose = false;      // -v: a line for each file converted
};

// program: the program's name as the help shows it; arguments: the ones after it, UTF-8 (on POSIX
// systems their bytes as given). isPicture: whether a file found in a folder with -r is one to
// convert.
Parsed parse(std::string_view program, std::span<const std::string> arguments,
             const std::function<bool(const std::filesystem::path&)>& isPicture);

} // namespace CommandLine
