#include "tools/commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace CommandLine {

namespace {

const char Description[] =
    "Converts pictures to the XYZ format (256 colours, zlib-compressed) or to PNG.\n"
    "\n"
    "  vistrel-xyz INPUT OUTPUT [--level N]\n"
    "      converts one file; OUTPUT ends in .xyz or .png.\n"
    "  vistrel-xyz INPUT... -o FOLDER [--to xyz|png]\n"
    "      converts every INPUT into FOLDER, on every processor core.\n"
    "\n"
    "Inputs: bmp, ico, wmf, emf, jpg/jpeg, png and xyz, chosen by the extension.\n"
    "An XYZ file holds at most 256 colours: a picture with more is refused unless --quantize\n"
    "is given. A PNG made from an XYZ file keeps its palette; other pictures become RGBA PNG\n"
    "files with their own transparency. An existing output file is replaced only by a\n"
    "complete new one.\n"
    "\n"
    "Exit status: 0 when every file was converted; 1 when a file failed (its name and the\n"
    "reason are written to standard error, the other files are still converted); 2 when the\n"
    "arguments are wrong.";

Parsed usageError(const QString& text)
{
    Parsed parsed;
    parsed.action = Parsed::Action::UsageError;
    parsed.text = text;
    return parsed;
}

} // namespace

Parsed parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption version("version", "Shows the program's version.");
    const QCommandLineOption level("level", "zlib level of an XYZ output, 0 (default) to 9.", "N", "0");
    const QCommandLineOption folder("o", "Writes the outputs into FOLDER.", "FOLDER");
    const QCommandLineOption to("to", "Output format with -o: xyz (default) or png.", "FORMAT", "xyz");
    const QCommandLineOption quantize("quantize", "Reduces a picture of more than 256 colours to 256 (libimagequant).");
    parser.addOptions({help, version, level, folder, to, quantize});
    parser.addPositionalArgument("INPUT", "Picture to convert.");
    parser.addPositionalArgument("OUTPUT", "File to write, without -o.", "[OUTPUT]");

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    Parsed parsed;
    if (parser.isSet(help)) {
        parsed.action = Parsed::Action::Help;
        parsed.text = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = Parsed::Action::Version;
        return parsed;
    }

    bool levelOk = false;
    parsed.settings.zlibLevel = parser.value(level).toInt(&levelOk);
    if (!levelOk || parsed.settings.zlibLevel < 0 || parsed.settings.zlibLevel > 9)
        return usageError(QStringLiteral("--level takes a number from 0 to 9, not \"%1\"").arg(parser.value(level)));
    parsed.settings.quantize = parser.isSet(quantize);

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(folder)) {
        if (positional.isEmpty())
            return usageError(QStringLiteral("no input file given"));
        const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
        if (!target)
            return usageError(QStringLiteral("--to takes xyz or png, not \"%1\"").arg(parser.value(to)));
        parsed.settings.target = *target;
        const QDir dir(parser.value(folder));
        if (!dir.exists())
            return usageError(QStringLiteral("the folder \"%1\" does not exist").arg(parser.value(folder)));
        QSet<QString> outputs;
        for (const QString& input : positional) {
            const QString output = dir.filePath(QFileInfo(input).completeBaseName() + '.' + parser.value(to).toLower());
            if (outputs.contains(output))
                return usageError(QStringLiteral("two inputs would both be written to \"%1\"").arg(output));
            outputs.insert(output);
            parsed.jobs.append({input, output});
        }
    } else {
        if (positional.size() != 2)
            return usageError(QStringLiteral("give one INPUT and one OUTPUT, or several inputs with -o FOLDER"));
        if (parser.isSet(to))
            return usageError(QStringLiteral("--to goes with -o; a single OUTPUT's extension names its format"));
        const std::optional<Conversion::Target> target = Conversion::targetOf(positional[1]);
        if (!target)
            return usageError(QStringLiteral("the output \"%1\" must end in .xyz or .png").arg(positional[1]));
        parsed.settings.target = *target;
        parsed.jobs.append({positional[0], positional[1]});
    }
    parsed.action = Parsed::Action::Convert;
    return parsed;
}

} // namespace CommandLine
