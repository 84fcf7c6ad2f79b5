#include "tools/commandline.h"

#include <QCommandLineParser>

#include <optional>

namespace CommandLine {

namespace {

const char Description[] =
    "Converts pictures to the XYZ format (256 colours, zlib-compressed) or to PNG.\n"
    "\n"
    "  vistrel-xyz INPUT OUTPUT [--level N]\n"
    "      converts one file; OUTPUT ends in .xyz or .png.\n"
    "  vistrel-xyz INPUT... -o FOLDER [--to xyz|png]\n"
    "      converts every INPUT into FOLDER (made when missing), on every processor core.\n"
    "  vistrel-xyz -r FOLDER... -o FOLDER [--to xyz|png]\n"
    "      converts the pictures in each folder and below, keeping their subfolders.\n"
    "\n"
    "Inputs: bmp, ico, wmf, emf, jpg/jpeg, png and xyz. A file is read as what its bytes\n"
    "show (a PNG named .xyz is read as PNG, with a warning), by its extension otherwise.\n"
    "An XYZ file holds at most 256 colours: a picture with more is refused unless --quantize\n"
    "is given. An indexed picture (XYZ, palette PNG, BMP of 8 bits or fewer) keeps its\n"
    "palette order and pixel indices, in XYZ and in PNG; other pictures become RGBA PNG\n"
    "files with their own transparency, a bitmap's alpha channel included.\n"
    "The game leaves out the colour at palette index 0: --transparent #RRGGBB or auto moves\n"
    "that colour's entry there; --transparent alpha puts the pixels that are less than half\n"
    "opaque there. XYZ keeps no alpha, which a warning says when --transparent is not given.\n"
    "An existing output file is replaced only by a complete new one (with -n it is kept); an\n"
    "output that would replace an input is refused. With -o, a line on a terminal shows the\n"
    "progress and one line at the end counts the files converted, failed and skipped.\n"
    "\n"
    "A run stopped by Ctrl+C or a signal removes the files it was writing.\n"
    "\n"
    "Exit status: 0 when every file was converted (or skipped with -n); 1 when a file failed\n"
    "(its name and the reason are written to standard error, the other files are still\n"
    "converted); 2 when the arguments are wrong, before any file is converted.";

// "#RRGGBB" (the "#" may be left out) as an opaque colour.
std::optional<QRgb> colorOf(const QString& text)
{
    const QString hex = text.startsWith('#') ? text.mid(1) : text;
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 6)
        return std::nullopt;
    return qRgb(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

Parsed usageError(const QString& text)
{
    Parsed parsed;
    parsed.action = Parsed::Action::UsageError;
    parsed.text = text;
    return parsed;
}

} // namespace

Parsed parse(const QStringList& arguments, const std::function<bool(const QString&)>& isPicture)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption version("version", "Shows the program's version.");
    const QCommandLineOption level("level", "zlib level of an XYZ output, 0 to 9 (default).", "N", "9");
    const QCommandLineOption folder("o", "Writes the outputs into FOLDER.", "FOLDER");
    const QCommandLineOption to("to", "Output format with -o: xyz (default) or png.", "FORMAT", "xyz");
    const QCommandLineOption quantize("quantize", "Reduces a picture of more than 256 colours to 256 (libimagequant).");
    const QCommandLineOption recursive("r", "With -o: converts the pictures in the folders given and below.");
    const QCommandLineOption keep("n", "Leaves outputs that exist alone (skipped, not failed).");
    const QCommandLineOption jobs("jobs", "Converts N files at once (default: one per processor core).", "N");
    const QCommandLineOption quiet("quiet", "Shows no progress and no summary, only failures.");
    parser.addOptions({help, version, level, folder, to, quantize, recursive, keep, jobs, quiet});
    // Palettes for the game: the transparent colour at index 0, and control of the reduction.
    const QCommandLineOption transparent(
        "transparent",
        "Puts a colour at palette index 0 of an XYZ output, the one the game leaves out: #RRGGBB, auto (the "
        "bottom-left pixel's colour) or alpha (the pixels that are less than half opaque).",
        "COLOUR");
    const QCommandLineOption keyColour("key-colour",
                                       "With --transparent alpha: the colour of index 0 (default: one the picture "
                                       "does not use).",
                                       "#RRGGBB");
    const QCommandLineOption dither("dither", "With --quantize: dithering from 0 (none) to 1 (full, default).",
                                    "LEVEL", "1");
    parser.addOptions({transparent, keyColour, dither});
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
    if (parser.isSet(jobs)) {
        bool jobsOk = false;
        parsed.workers = parser.value(jobs).toInt(&jobsOk);
        if (!jobsOk || parsed.workers < 1)
            return usageError(QStringLiteral("--jobs takes a number from 1 up, not \"%1\"").arg(parser.value(jobs)));
    }
    parsed.quiet = parser.isSet(quiet);
    parsed.keepExisting = parser.isSet(keep);

    bool ditherOk = false;
    parsed.settings.dither = parser.value(dither).toFloat(&ditherOk);
    if (!ditherOk || !(parsed.settings.dither >= 0.0f && parsed.settings.dither <= 1.0f))
        return usageError(QStringLiteral("--dither takes a number from 0 to 1, not \"%1\"").arg(parser.value(dither)));
    if (parser.isSet(dither) && !parsed.settings.quantize)
        return usageError(QStringLiteral("--dither goes with --quantize"));
    Conversion::Transparent& chosen = parsed.settings.transparent;
    if (parser.isSet(transparent)) {
        const QString value = parser.value(transparent);
        if (value == QLatin1String("auto")) {
            chosen.mode = Conversion::Transparent::Mode::Auto;
        } else if (value == QLatin1String("alpha")) {
            chosen.mode = Conversion::Transparent::Mode::Alpha;
        } else if (const std::optional<QRgb> color = colorOf(value)) {
            chosen.mode = Conversion::Transparent::Mode::Color;
            chosen.color = *color;
        } else {
            return usageError(QStringLiteral("--transparent takes #RRGGBB, auto or alpha, not \"%1\"").arg(value));
        }
    }
    if (parser.isSet(keyColour)) {
        if (chosen.mode != Conversion::Transparent::Mode::Alpha)
            return usageError(QStringLiteral("--key-colour goes with --transparent alpha"));
        chosen.keyColor = colorOf(parser.value(keyColour));
        if (!chosen.keyColor)
            return usageError(
                QStringLiteral("--key-colour takes #RRGGBB, not \"%1\"").arg(parser.value(keyColour)));
    }

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(folder)) {
        if (parser.values(folder).size() > 1)
            return usageError(QStringLiteral("-o is given more than once"));
        if (positional.isEmpty())
            return usageError(QStringLiteral("no input file given"));
        const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
        if (!target)
            return usageError(QStringLiteral("--to takes xyz or png, not \"%1\"").arg(parser.value(to)));
        parsed.settings.target = *target;
        parsed.folder = parser.value(folder);
        if (parsed.folder.isEmpty())
            return usageError(QStringLiteral("-o names no folder"));
        OutputPlan::Plan plan = OutputPlan::make(
            {positional, parsed.folder, parser.value(to).toLower(), parser.isSet(recursive), isPicture});
        if (!plan.error.isEmpty())
            return usageError(plan.error);
        parsed.jobs = std::move(plan.jobs);
    } else {
        if (parser.isSet(recursive))
            return usageError(QStringLiteral("-r goes with -o FOLDER"));
        if (positional.size() != 2)
            return usageError(QStringLiteral("give one INPUT and one OUTPUT, or several inputs with -o FOLDER"));
        if (parser.isSet(to))
            return usageError(QStringLiteral("--to goes with -o; a single OUTPUT's extension names its format"));
        const std::optional<Conversion::Target> target = Conversion::targetOf(positional[1]);
        if (!target)
            return usageError(QStringLiteral("the output \"%1\" must end in .xyz or .png").arg(positional[1]));
        parsed.settings.target = *target;
        parsed.jobs.push_back({positional[0], positional[1]});
        const QString replacing = OutputPlan::outputReplacingInput(parsed.jobs);
        if (!replacing.isEmpty())
            return usageError(replacing);
    }
    parsed.action = Parsed::Action::Convert;
    return parsed;
}

} // namespace CommandLine
