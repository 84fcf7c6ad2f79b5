/*
 * Turns the argument list into one Parsed value that tells the caller what to do. Qt's parser
 * splits the options from the picture names, then the outcomes are tested in a fixed order: error,
 * help, version, start. Nothing is printed and no file is opened here.
 */
#include "app/startarguments.h"

#include <QCommandLineParser>

namespace StartArguments {

namespace {

const char Description[] =
    "Places a picture on a 320 x 240 game screen and reads off its centre.\n"
    "\n"
    "PICTURE is loaded as Change Picture... loads it, its centre on the middle of the screen\n"
    "(160, 120); --background FILE as Change Background... loads it. Of several pictures the\n"
    "first is taken. A file that cannot be loaded is reported in a message box, and the window\n"
    "opens all the same. Formats: bmp, ico, wmf, emf, jpg/jpeg, png and xyz.\n"
    "\n"
    "Exit status: 0 when the window was closed, 2 for wrong arguments.";

// Without an application object Qt names the program so in the help's usage line.
const QString UnnamedProgram = QStringLiteral("<executable_name>");

Parsed usageError(const QString& text)
{
    Parsed parsed;
    parsed.action = Parsed::Action::UsageError;
    parsed.text = text;
    return parsed;
}

} // namespace

QString usage(const QString& programName)
{
    return QStringLiteral("Usage: %1 [--background FILE] [PICTURE]").arg(programName);
}

Parsed parse(const QStringList& arguments, const QString& programName)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    // Makes "-background FILE" mean the same as "--background FILE"; by default Qt would read the
    // single dash as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption version("version", "Shows the program's version.");
    const QCommandLineOption background("background", "Loads FILE as the background.", "FILE");
    parser.addOptions({help, version, background});
    parser.addPositionalArgument("PICTURE", "Picture to place on the screen.", "[PICTURE]");

    // parse() only reports a failure, where process() would end the program itself. As this test
    // comes first, "--help --nosuch" is a usage error, not a request for help.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    Parsed parsed;
    if (parser.isSet(help)) {
        parsed.action = Parsed::Action::Help;
        // The placeholder is swapped afterwards because the parser has no application object to
        // take a name from.
        parsed.text = parser.helpText().replace(UnnamedProgram, programName);
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = Parsed::Action::Version;
        return parsed;
    }
    parsed.action = Parsed::Action::Start;
    // values() keeps the order given, so "--background a.bmp --background b.bmp" takes a.bmp;
    // value() would answer b.bmp.
    const QStringList backgrounds = parser.values(background);
    if (!backgrounds.isEmpty())
        parsed.background = backgrounds.constFirst();
    const QStringList pictures = parser.positionalArguments();
    if (!pictures.isEmpty())
        parsed.picture = pictures.constFirst();
    return parsed;
}

} // namespace StartArguments
