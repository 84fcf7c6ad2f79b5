#include "tools/commandline.h"

#include "formats/codectable.h"
#include "tools/standardstreams.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace CommandLine {

namespace {

const char Description[] =
    "Converts pictures to the XYZ format (256 colours, zlib-compressed) or to PNG.\n"
    "\n"
    "  vistrel-xyz INPUT OUTPUT [--level N]\n"
    "      converts one file; OUTPUT ends in .xyz or .png, in a folder that exists.\n"
    "      - as INPUT reads standard input, - as OUTPUT writes standard output (--to names\n"
    "      its format).\n"
    "  vistrel-xyz INPUT... -o FOLDER [--to xyz|png]\n"
    "      converts every INPUT into FOLDER (made when missing), on every processor core.\n"
    "  vistrel-xyz -r FOLDER... -o FOLDER [--to xyz|png]\n"
    "      converts the pictures in each folder and below, keeping their subfolders; an output\n"
    "      FOLDER inside one of them is left out.\n"
    "\n"
    "Inputs: bmp, ico, wmf, emf, jpg/jpeg, png and xyz. A file is read as what its bytes\n"
    "show (a PNG named .xyz is read as PNG, with a warning), by its extension otherwise;\n"
    "standard input by its bytes, by --from otherwise.\n"
    "An XYZ file holds at most 256 colours: a picture with more is refused unless --quantize\n"
    "is given. An indexed picture (XYZ, palette PNG, BMP of 8 bits or fewer) keeps its\n"
    "palette order and pixel indices, in XYZ and in PNG (an opaque palette unless\n"
    "--index0-transparent); other pictures become RGB PNG files, or RGBA where they have\n"
    "transparency (a bitmap's alpha channel included).\n"
    "The game leaves out the colour at palette index 0: --transparent #RRGGBB or auto moves\n"
    "that colour's entry there; --transparent alpha puts the pixels that are less than half\n"
    "opaque there. XYZ keeps no alpha, which a warning says when --transparent is not given.\n"
    "Options that would do nothing for the output's format are refused: --level,\n"
    "--quantize, --dither, --transparent and --key-colour are for XYZ output,\n"
    "--index0-transparent for PNG output.\n"
    "An existing output file is replaced only by a complete new one (with -n it is kept); an\n"
    "output that would replace an input is refused. With -o, a line on a terminal shows the\n"
    "progress and one line at the end counts the files converted, failed and skipped. A file\n"
    "that fails leaves no folder behind that the run made for it.\n"
    "Progress, warnings, failures and the lines of -v go to standard error; standard output\n"
    "carries nothing but the picture written to -.\n"
    "\n"
    "A run stopped by Ctrl+C or a signal removes the files it was writing, ends the progress\n"
    "line and says how many files were finished.\n"
    "\n"
    "Exit status: 0 when every file was converted (or skipped with -n); 1 when a file failed\n"
    "(its name and the reason are written to standard error, the other files are still\n"
    "converted); 2 when the arguments are wrong, before anything is read or written.";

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

// The argument that named an option the parser does not know, with its dashes and without a
// value given after "=": "--foo" for "--foo=1".
QString unknownOptionArgument(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        const QString bare = argument.section(QLatin1Char('='), 0, 0);
        if (bare == QLatin1Char('-') + name || bare == QLatin1String("--") + name)
            return bare;
    }
    return QLatin1String("--") + name;
}

// The extensions of the codec table's formats, the names --from takes.
QStringList formatNames()
{
    QStringList names;
    for (const CodecTable::Entry& entry : CodecTable::entries()) {
        for (const char* extension : entry.codec.extensions) {
            if (!names.contains(QLatin1String(extension)))
                names.append(QLatin1String(extension));
        }
    }
    return names;
}

} // namespace

Parsed parse(const QStringList& arguments, const std::function<bool(const QString&)>& isPicture)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Shows this help.");
    const QCommandLineOption version("version", "Shows the program's version.");
    const QCommandLineOption folder("o", "Writes the outputs into FOLDER, made when missing.", "FOLDER");
    const QCommandLineOption recursive(
        "r", "With -o: converts the pictures in the folders given and below; an output FOLDER inside them is left "
             "out.");
    const QCommandLineOption to("to",
                                "Output format with -o (default xyz) or with - as OUTPUT (no default): xyz or png.",
                                "FORMAT", "xyz");
    const QCommandLineOption from("from",
                                  "With - as INPUT: its format where its bytes show none (" + formatNames().join(", ")
                                      + ").",
                                  "FORMAT");
    const QCommandLineOption keep("n", "Leaves output files that exist alone (skipped, not failed).");
    const QCommandLineOption verbose(
        "v", "Names each file converted, \"a.png -> out/a.xyz\", and each skipped with -n.");
    const QCommandLineOption jobs("jobs", "With -o: converts N files at once (default: one per processor core).", "N");
    const QCommandLineOption quiet(
        "quiet", "With -o: shows no progress line and no summary; failures and warnings are still shown.");
    parser.addOptions({help, version, folder, recursive, to, from, keep, verbose, jobs, quiet});
    // Palettes for the game: the transparent colour at index 0, and control of the reduction.
    const QCommandLineOption level("level",
                                   "XYZ output: compression level, 0 (stored) to 12; 10 to 12 are the"
                                   " smallest, slowly. Default: 9.",
                                   "N",
                                   "9");
    const QCommandLineOption zopfli("zopfli",
                                    "XYZ output: the smallest files, by zopfli (15 iterations); some hundred"
                                    " times slower than --level 9.");
    const QCommandLineOption quantize("quantize",
                                      "XYZ output: reduces a picture of more than 256 colours to 256 (libimagequant).");
    const QCommandLineOption dither("dither", "With --quantize: dithering from 0 (none) to 1 (full). Default: 1.",
                                    "LEVEL", "1");
    const QCommandLineOption transparent(
        "transparent",
        "XYZ output: puts a colour at palette index 0, the one the game leaves out: #RRGGBB, auto (the bottom-left "
        "pixel's colour) or alpha (the pixels that are less than half opaque).",
        "COLOUR");
    const QCommandLineOption keyColour("key-colour",
                                       "With --transparent alpha: the colour of index 0 (default: one the picture "
                                       "does not use).",
                                       "#RRGGBB");
    const QCommandLineOption index0Transparent(
        "index0-transparent",
        "PNG output of an indexed picture: palette index 0 fully transparent, as the game leaves it out (by default "
        "the palette stays opaque).");
    parser.addOptions({level, zopfli, quantize, dither, transparent, keyColour, index0Transparent});
    parser.addPositionalArgument("INPUT", "Picture to convert; - for standard input.");
    parser.addPositionalArgument("OUTPUT", "File to write, without -o; - for standard output.", "[OUTPUT]");

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError("unknown option " + unknownOptionArgument(arguments, parser.unknownOptionNames().first()));
        return usageError(parser.errorText());
    }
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
    parsed.settings.level = parser.value(level).toInt(&levelOk);
    const int maxLevel = CodecTable::byName(u"XYZ")->maxLevel;
    if (!levelOk || parsed.settings.level < 0 || parsed.settings.level > maxLevel)
        return usageError(
            QStringLiteral("--level takes a number from 0 to %1, not \"%2\"").arg(maxLevel).arg(parser.value(level)));
    if (parser.isSet(zopfli)) {
        if (parser.isSet(level))
            return usageError(QStringLiteral("--zopfli and --level each choose how XYZ output is compressed: give one"));
        parsed.settings.level = CodecTable::byName(u"XYZ")->smallestLevel;
    }
    parsed.settings.quantize = parser.isSet(quantize);
    parsed.settings.index0Transparent = parser.isSet(index0Transparent);
    if (parser.isSet(jobs)) {
        bool jobsOk = false;
        parsed.workers = parser.value(jobs).toInt(&jobsOk);
        if (!jobsOk || parsed.workers < 1)
            return usageError(QStringLiteral("--jobs takes a number from 1 up, not \"%1\"").arg(parser.value(jobs)));
    }
    parsed.quiet = parser.isSet(quiet);
    parsed.verbose = parser.isSet(verbose);
    parsed.keepExisting = parser.isSet(keep);
    if (parsed.quiet && parsed.verbose)
        return usageError(QStringLiteral("--quiet leaves out what -v asks for; give one of them"));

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
    const bool dashGiven = positional.contains(StandardStreams::Dash);
    if (parser.isSet(from)) {
        if (parser.isSet(folder) || positional.isEmpty() || positional.first() != StandardStreams::Dash)
            return usageError(QStringLiteral("--from goes with - as INPUT; a file is read as what its bytes show"));
        parsed.settings.from = CodecTable::byExtension(parser.value(from));
        if (!parsed.settings.from)
            return usageError(QStringLiteral("--from takes %1, not \"%2\"")
                                  .arg(formatNames().join(QStringLiteral(", ")), parser.value(from)));
    }
    if (parser.isSet(folder)) {
        if (parser.values(folder).size() > 1)
            return usageError(QStringLiteral("-o is given more than once"));
        if (positional.isEmpty())
            return usageError(QStringLiteral("no input file given"));
        if (dashGiven)
            return usageError(QStringLiteral("- (standard input) goes with one OUTPUT, not with -o"));
        const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
        if (!target)
            return usageError(QStringLiteral("--to takes xyz or png, not \"%1\"").arg(parser.value(to)));
        parsed.settings.target = *target;
        parsed.folder = parser.value(folder);
        if (parsed.folder.isEmpty())
            return usageError(QStringLiteral("-o names no folder"));
    } else {
        if (parser.isSet(recursive))
            return usageError(QStringLiteral("-r goes with -o FOLDER"));
        if (parser.isSet(jobs))
            return usageError(QStringLiteral("--jobs goes with -o FOLDER; one file is converted on one core"));
        if (positional.size() != 2)
            return usageError(QStringLiteral("give one INPUT and one OUTPUT, or several inputs with -o FOLDER"));
        const QString& output = positional[1];
        if (output == StandardStreams::Dash) {
            if (!parser.isSet(to))
                return usageError(QStringLiteral("- as OUTPUT needs --to xyz or --to png"));
            const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
            if (!target)
                return usageError(QStringLiteral("--to takes xyz or png, not \"%1\"").arg(parser.value(to)));
            parsed.settings.target = *target;
            if (parsed.keepExisting)
                return usageError(QStringLiteral("-n keeps output files that exist; standard output is always written"));
        } else {
            if (parser.isSet(to))
                return usageError(
                    QStringLiteral("--to goes with -o or - as OUTPUT; a single OUTPUT's extension names its format"));
            const std::optional<Conversion::Target> target = Conversion::targetOf(output);
            if (!target)
                return usageError(QStringLiteral("the output \"%1\" must end in .xyz or .png").arg(output));
            parsed.settings.target = *target;
        }
    }

    // Options for the other format than the output's: refused, as they would do nothing.
    if (parsed.settings.target == Conversion::Target::PNG) {
        const auto xyzOnly = [](const QString& option, const QString& why) {
            return usageError(QStringLiteral("%1 is for XYZ output, not PNG (%2)").arg(option, why));
        };
        if (parser.isSet(level) || parser.isSet(zopfli))
            return xyzOnly(QLatin1String(parser.isSet(level) ? "--level" : "--zopfli"),
                           QStringLiteral("PNG output is compressed at a level of its own"));
        if (parser.isSet(quantize))
            return xyzOnly(QStringLiteral("--quantize"), QStringLiteral("a PNG file holds any number of colours"));
        if (parser.isSet(transparent))
            return xyzOnly(QStringLiteral("--transparent"),
                           QStringLiteral("a PNG file keeps the picture's own transparency; --index0-transparent "
                                          "marks palette index 0"));
    } else if (parsed.settings.index0Transparent) {
        return usageError(QStringLiteral("--index0-transparent is for PNG output, not XYZ (an XYZ file keeps no "
                                         "alpha; --transparent chooses its index 0)"));
    }

    if (parser.isSet(folder)) {
        OutputPlan::Plan plan = OutputPlan::make(
            {positional, parsed.folder, parser.value(to).toLower(), parser.isSet(recursive), isPicture});
        if (!plan.error.isEmpty())
            return usageError(plan.error);
        parsed.jobs = std::move(plan.jobs);
    } else {
        const QString& output = positional[1];
        if (output != StandardStreams::Dash) {
            const QFileInfo info(output);
            if (!info.absoluteDir().exists())
                return usageError(QStringLiteral("the folder of the output \"%1\" does not exist").arg(output));
        }
        parsed.jobs.push_back({positional[0], output});
        if (positional[0] != StandardStreams::Dash && output != StandardStreams::Dash) {
            const QString replacing = OutputPlan::outputReplacingInput(parsed.jobs);
            if (!replacing.isEmpty())
                return usageError(replacing);
        }
    }
    parsed.action = Parsed::Action::Convert;
    return parsed;
}

} // namespace CommandLine
