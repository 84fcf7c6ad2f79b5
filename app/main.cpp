/*
 * Decides from the command line alone whether to print and exit or to open the window. Help,
 * version and usage errors end here, with status 0 or 2. Only a start builds the application
 * object and hands runVistrel() a factory for the window.
 */
#include "app/startarguments.h"
#include "app/startup.h"
#include "app/vistrel.h"
#include "platform/application.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    // The arguments are read before the application object exists, so that --help and
    // --version answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    // Messages name the program as it was called: "/opt/bin/viewer" gives "viewer".
    QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("vistrel2000");
    const StartArguments::Parsed parsed = StartArguments::parse(arguments, name);
    switch (parsed.action) {
    case StartArguments::Parsed::Action::Help:
        std::fputs(parsed.text.toLocal8Bit().constData(), stdout);
        return 0;
    case StartArguments::Parsed::Action::Version:
        std::printf("%s %s\n", name.toLocal8Bit().constData(), VISTREL_VERSION);
        return 0;
    case StartArguments::Parsed::Action::UsageError:
        // The temporary byte arrays live until the call ends, so their constData() pointers hold
        // for it.
        std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help'.\n", name.toLocal8Bit().constData(),
                     parsed.text.toLocal8Bit().constData(), StartArguments::usage(name).toLocal8Bit().constData(),
                     name.toLocal8Bit().constData());
        return 2;
    case StartArguments::Parsed::Action::Start:
        break;
    }

    // None of the arguments reaches Qt: they are the program's.
    int programNameOnly = std::min(argc, 1);
    TApplication application(programNameOnly, argv);
    // The image formats are registered before runVistrel() calls the factory, so openFiles() can
    // already load with them.
    return runVistrel(application, [&parsed] {
        auto window = std::make_unique<TVistrel>();
        window->openFiles(parsed.background, parsed.picture);
        return window;
    });
}
