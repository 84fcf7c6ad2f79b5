#pragma once

#include "tools/conversion.h"

#include <QString>
#include <QStringList>

// The arguments of vistrel-xyz:
//   vistrel-xyz INPUT OUTPUT [--level N] [--quantize [--dither LEVEL]]
//               [--transparent #RRGGBB|auto|alpha [--key-colour #RRGGBB]]
//   vistrel-xyz INPUT... -o FOLDER [--to xyz|png] and the same options
//   vistrel-xyz --help | --version
namespace CommandLine {

struct Job {
    QString input;
    QString output;
};

struct Parsed {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::UsageError;
    QString text; // the help text, or what is wrong with the arguments
    QList<Job> jobs;
    Conversion::Settings settings;
};

// arguments: as the program got them, the program's name first.
Parsed parse(const QStringList& arguments);

} // namespace CommandLine
