#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The arguments of the program:
//   vistrel2000 [--background FILE] [PICTURE]
//   vistrel2000 --help | --version
// A file named here is loaded as its button's dialog would load it. Of several pictures (or
// backgrounds) the first is taken, as of several files dropped at once; "--" ends the options,
// so that a file whose name starts with "-" can be named.
namespace StartArguments {

struct Parsed {
    enum class Action { Start, Help, Version, UsageError };
    Action action = Action::UsageError;
    // For Help, the help text; for UsageError, what is wrong, one line without a newline.
    QString text;
    std::optional<QString> background;
    std::optional<QString> picture;
};

// The usage line, "Usage: NAME [--background FILE] [PICTURE]", for a usage error.
QString usage(const QString& programName);

// arguments: as the program got them, the program's name first; the help's usage line names the
// program as programName. Needs no application object.
Parsed parse(const QStringList& arguments, const QString& programName);

} // namespace StartArguments
