/*
 * Turns the arguments into a Parsed: what to do, the conversion settings and the list of jobs, or
 * the first thing found wrong. parse declares the options, lets OptionParser split the arguments,
 * answers help and version, then checks single values, then how options and file names go
 * together, which fixes the output format, then the options against that format. Folders and files
 * are looked up last, for the plan of a folder run or the folder of a single output. Later checks
 * rest on earlier ones, so their order matters.
 */
#include "tools/commandline.h"

#include "base/filepaths.h"
#include "formats/codectable.h"
#include "tools/optionnumbers.h"
#include "tools/optionparser.h"
#include "tools/pathnames.h"
#include "tools/standardstreams.h"

#include <algorithm>
#include <cstdint>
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

// "#RRGGBB" (the "#" may be left out) as an opaque colour: six characters that read as a
// hexadecimal number (OptionNumbers::hexadecimal).
std::optional<Argb::Color> colorOf(std::string_view text)
{
    const std::string_view hex = text.starts_with('#') ? text.substr(1) : text;
    const std::optional<std::uint32_t> rgb = OptionNumbers::hexadecimal(hex);
    // A number alone is not enough: "F80" is hexadecimal too, but three characters do not give
    // three channels of two digits.
    if (!rgb || hex.size() != 6)
        return std::nullopt;
    return Argb::opaque(*rgb & Argb::RgbMask);
}

// Starts from a fresh Parsed, so settings and jobs gathered before the error do not reach the
// caller along with it.
Parsed usageError(std::string text)
{
    Parsed parsed;
    parsed.action = Parsed::Action::UsageError;
    parsed.text = std::move(text);
    return parsed;
}

// text in quotes, as a usage error names a value.
std::string inQuotes(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// The extensions of the codec table's formats, the names --from takes: "wmf, emf, ...".
std::string formatNames()
{
    std::vector<std::string_view> names;
    for (const CodecTable::Entry& entry : CodecTable::entries()) {
        for (const char* extension : entry.codec.extensions) {
            // Compares the text of the names, so an extension listed by several entries appears
            // once, at its first place in table order.
            if (std::ranges::find(names, extension) == names.end())
                names.emplace_back(extension);
        }
    }
    std::string joined;
    for (std::string_view name : names)
        joined.append(joined.empty() ? "" : ", ").append(name);
    return joined;
}

// Whether the folder an output file goes into exists, its name resolved by name against the
// working folder ("sub/../a.png" goes into the working folder).
bool outputFolderExists(const std::string& output)
{
    std::error_code ignored;
    // Made absolute first, as a bare "a.png" has no folder part to look up. From /work,
    // "sub/../a.png" becomes "/work/sub/../a.png", is cleaned to "/work/a.png" and leaves /work to
    // be checked, whether or not sub exists.
    const std::string absolute = FilePaths::utf8(std::filesystem::absolute(FilePaths::fromUtf8(output), ignored));
    // Given an error code, is_directory answers false instead of throwing, so a folder that cannot
    // be examined counts as missing.
    return std::filesystem::is_directory(FilePaths::fromUtf8(PathNames::folderOf(PathNames::clean(absolute))), ignored);
}

} // namespace

// Returns at the first error, so a command line with several mistakes names one of them. The
// action becomes Convert only after the last check, and jobs is filled only in that case.
// isPicture is handed to the plan of a folder run and is not used for a single file.
Parsed parse(std::string_view program, std::span<const std::string> arguments,
             const std::function<bool(const std::filesystem::path&)>& isPicture)
{
    OptionParser parser;
    // add returns a handle for each option: isSet tells whether the option was given, while value
    // also answers with the defaultValue when it was not. The checks below pick the one or the
    // other for that reason.
    const auto help = parser.add({.names = {"h", "help"}, .description = "Shows this help."});
    const auto version = parser.add({.names = {"version"}, .description = "Shows the program's version."});
    const auto folder = parser.add({.names = {"o"},
                                    .description = "Writes the outputs into FOLDER, made when missing.",
                                    .valueName = "FOLDER"});
    const auto recursive = parser.add({.names = {"r"},
                                       .description = "With -o: converts the pictures in the folders given and below; "
                                                      "an output FOLDER inside them is left out."});
    // The default serves -o only: with - as OUTPUT, isSet is asked, so the format has to be named
    // there.
    const auto to = parser.add({.names = {"to"},
                                .description = "Output format with -o (default xyz) or with - as OUTPUT (no default): "
                                               "xyz or png.",
                                .valueName = "FORMAT",
                                .defaultValue = "xyz"});
    const auto from = parser.add(
        {.names = {"from"},
         .description = "With - as INPUT: its format where its bytes show none (" + formatNames() + ").",
         .valueName = "FORMAT"});
    const auto keep = parser.add(
        {.names = {"n"}, .description = "Leaves output files that exist alone (skipped, not failed)."});
    const auto verbose = parser.add(
        {.names = {"v"},
         .description = "Names each file converted, \"a.png -> out/a.xyz\", and each skipped with -n."});
    const auto jobs = parser.add(
        {.names = {"jobs"},
         .description = "With -o: converts N files at once (default: one per processor core).",
         .valueName = "N"});
    const auto quiet = parser.add(
        {.names = {"quiet"},
         .description = "With -o: shows no progress line and no summary; failures and warnings are still shown."});
    // Palettes for the game: the transparent colour at index 0, and control of the reduction.
    const auto level = parser.add({.names = {"level"},
                                   .description = "XYZ output: compression level, 0 (stored) to 12; 10 to 12 are the "
                                                  "smallest, slowly. Default: 9.",
                                   .valueName = "N",
                                   .defaultValue = "9"});
    const auto zopfli = parser.add({.names = {"zopfli"},
                                    .description = "XYZ output: the smallest files, by zopfli (15 iterations); some "
                                                   "hundred times slower than --level 9."});
    const auto quantize = parser.add(
        {.names = {"quantize"},
         .description = "XYZ output: reduces a picture of more than 256 colours to 256 (libimagequant)."});
    const auto dither = parser.add({.names = {"dither"},
                                    .description = "With --quantize: dithering from 0 (none) to 1 (full). Default: 1.",
                                    .valueName = "LEVEL",
                                    .defaultValue = "1"});
    const auto transparent = parser.add(
        {.names = {"transparent"},
         .description = "XYZ output: puts a colour at palette index 0, the one the game leaves out: #RRGGBB, auto (the "
                        "bottom-left pixel's colour) or alpha (the pixels that are less than half opaque).",
         .valueName = "COLOUR"});
    const auto keyColour = parser.add(
        {.names = {"key-colour"},
         .description = "With --transparent alpha: the colour of index 0 (default: one the picture does not use).",
         .valueName = "#RRGGBB"});
    const auto index0Transparent = parser.add(
        {.names = {"index0-transparent"},
         .description = "PNG output of an indexed picture: palette index 0 fully transparent, as the game leaves it "
                        "out (by default the palette stays opaque)."});
    parser.addArgument("INPUT", "Picture to convert; - for standard input.", "INPUT");
    parser.addArgument("OUTPUT", "File to write, without -o; - for standard output.", "[OUTPUT]");

    if (!parser.parse(arguments))
        return usageError(parser.error());
    Parsed parsed;
    // Asked before the values are checked, so --help beside a bad --level, say 99, still shows the
    // help; given together with --version, help wins.
    if (parser.isSet(help)) {
        parsed.action = Parsed::Action::Help;
        parsed.text = parser.helpText(program, Description);
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = Parsed::Action::Version;
        return parsed;
    }

    // The codec table has to hold an entry named XYZ, which is dereferenced here; its maxLevel
    // bounds --level and appears in the message.
    const Codec& xyz = *CodecTable::byName("XYZ");
    const std::optional<int> levelValue = OptionNumbers::integer(parser.value(level));
    if (!levelValue || *levelValue < 0 || *levelValue > xyz.maxLevel)
        return usageError("--level takes a number from 0 to " + std::to_string(xyz.maxLevel) + ", not "
                          + inQuotes(parser.value(level)));
    parsed.settings.level = *levelValue;
    if (parser.isSet(zopfli)) {
        // Asks isSet and not the value, so that --level 9 beside --zopfli is refused as well,
        // though it equals the default.
        if (parser.isSet(level))
            return usageError("--zopfli and --level each choose how XYZ output is compressed: give one");
        parsed.settings.level = xyz.smallestLevel;
    }
    parsed.settings.quantize = parser.isSet(quantize);
    parsed.settings.index0Transparent = parser.isSet(index0Transparent);
    // Without --jobs, workers stays 0, which means one per core; a typed 0 is refused, as the
    // count starts at 1.
    if (parser.isSet(jobs)) {
        const std::optional<int> workers = OptionNumbers::integer(parser.value(jobs));
        if (!workers || *workers < 1)
            return usageError("--jobs takes a number from 1 up, not " + inQuotes(parser.value(jobs)));
        parsed.workers = *workers;
    }
    parsed.quiet = parser.isSet(quiet);
    parsed.verbose = parser.isSet(verbose);
    parsed.keepExisting = parser.isSet(keep);
    if (parsed.quiet && parsed.verbose)
        return usageError("--quiet leaves out what -v asks for; give one of them");

    const std::optional<float> ditherValue = OptionNumbers::decimal(parser.value(dither));
    // Written as the negation of the range so that a NaN, for which both comparisons are false, is
    // refused too. 0 and 1 themselves are allowed.
    if (!ditherValue || !(*ditherValue >= 0.0f && *ditherValue <= 1.0f))
        return usageError("--dither takes a number from 0 to 1, not " + inQuotes(parser.value(dither)));
    parsed.settings.dither = *ditherValue;
    // Only a --dither that was typed needs --quantize; the default of 1 is stored either way.
    if (parser.isSet(dither) && !parsed.settings.quantize)
        return usageError("--dither goes with --quantize");
    Conversion::Transparent& chosen = parsed.settings.transparent;
    if (parser.isSet(transparent)) {
        const std::string& value = parser.value(transparent);
        // The two words are compared exactly, in small letters: "Auto" is no match, and as a
        // colour it has four characters, not six, so it is refused.
        if (value == "auto") {
            chosen.mode = Conversion::Transparent::Mode::Auto;
        } else if (value == "alpha") {
            chosen.mode = Conversion::Transparent::Mode::Alpha;
        } else if (const std::optional<Argb::Color> color = colorOf(value)) {
            chosen.mode = Conversion::Transparent::Mode::Color;
            chosen.color = *color;
        } else {
            return usageError("--transparent takes #RRGGBB, auto or alpha, not " + inQuotes(value));
        }
    }
    if (parser.isSet(keyColour)) {
        // Needs the mode chosen just above, so this check has to follow that block. --key-colour
        // beside --transparent auto is refused, just as it is without any --transparent.
        if (chosen.mode != Conversion::Transparent::Mode::Alpha)
            return usageError("--key-colour goes with --transparent alpha");
        // An empty keyColor means that none was asked for, so a value that does not read as a
        // colour must end here and not pass on as empty.
        chosen.keyColor = colorOf(parser.value(keyColour));
        if (!chosen.keyColor)
            return usageError("--key-colour takes #RRGGBB, not " + inQuotes(parser.value(keyColour)));
    }

    const std::vector<std::string>& positional = parser.arguments();
    // Looks at every argument, not only the first, since with -o each of them is an input.
    const bool dashGiven = std::ranges::find(positional, StandardStreams::Dash) != positional.end();
    if (parser.isSet(from)) {
        // A - further on does not count: --from describes the first argument, the INPUT.
        // positional.empty() is tested before front(), which needs an element.
        if (parser.isSet(folder) || positional.empty() || positional.front() != StandardStreams::Dash)
            return usageError("--from goes with - as INPUT; a file is read as what its bytes show");
        parsed.settings.from = CodecTable::byExtension(parser.value(from));
        if (!parsed.settings.from)
            return usageError("--from takes " + formatNames() + ", not " + inQuotes(parser.value(from)));
    }
    if (parser.isSet(folder)) {
        // value gives a single folder, so a repeated -o is caught by counting, before one of the
        // names could be dropped without a word.
        if (parser.values(folder).size() > 1)
            return usageError("-o is given more than once");
        if (positional.empty())
            return usageError("no input file given");
        if (dashGiven)
            return usageError("- (standard input) goes with one OUTPUT, not with -o");
        // targetOf judges a file name by its extension, so --to png is tried as "x.png"; the x is
        // only filler. The same rule thus decides for --to and for a single OUTPUT.
        const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
        if (!target)
            return usageError("--to takes xyz or png, not " + inQuotes(parser.value(to)));
        parsed.settings.target = *target;
        parsed.folder = parser.value(folder);
        // An empty argument, as from an unset shell variable in -o "$DIR", counts as given and so
        // reaches this point.
        if (parsed.folder.empty())
            return usageError("-o names no folder");
    } else {
        // Without -o there is one INPUT and one OUTPUT, so -r and --jobs, which only make sense
        // for several files, are refused here instead of being ignored.
        if (parser.isSet(recursive))
            return usageError("-r goes with -o FOLDER");
        if (parser.isSet(jobs))
            return usageError("--jobs goes with -o FOLDER; one file is converted on one core");
        // Exactly two, which the reads of positional[0] and positional[1] further down rely on.
        if (positional.size() != 2)
            return usageError("give one INPUT and one OUTPUT, or several inputs with -o FOLDER");
        const std::string& output = positional[1];
        if (output == StandardStreams::Dash) {
            // value(to) would answer "xyz" here from the default; standard output has no extension
            // to check that guess against.
            if (!parser.isSet(to))
                return usageError("- as OUTPUT needs --to xyz or --to png");
            const std::optional<Conversion::Target> target = Conversion::targetOf("x." + parser.value(to));
            if (!target)
                return usageError("--to takes xyz or png, not " + inQuotes(parser.value(to)));
            parsed.settings.target = *target;
            if (parsed.keepExisting)
                return usageError("-n keeps output files that exist; standard output is always written");
        } else {
            if (parser.isSet(to))
                return usageError("--to goes with -o or - as OUTPUT; a single OUTPUT's extension names its format");
            const std::optional<Conversion::Target> target = Conversion::targetOf(output);
            if (!target)
                return usageError("the output " + inQuotes(output) + " must end in .xyz or .png");
            parsed.settings.target = *target;
        }
    }

    // Options for the other format than the output's: refused, as they would do nothing.
    if (parsed.settings.target == Conversion::Target::PNG) {
        // Needs the target, known only now that both branches above have set it. --dither and
        // --key-colour are not tested here: without --quantize or --transparent alpha they were
        // refused earlier, and with them the tests for those options answer.
        const auto xyzOnly = [](std::string_view option, std::string_view why) {
            return usageError(std::string(option) + " is for XYZ output, not PNG (" + std::string(why) + ")");
        };
        if (parser.isSet(level) || parser.isSet(zopfli))
            return xyzOnly(parser.isSet(level) ? "--level" : "--zopfli",
                           "PNG output is compressed at a level of its own");
        if (parser.isSet(quantize))
            return xyzOnly("--quantize", "a PNG file holds any number of colours");
        if (parser.isSet(transparent))
            return xyzOnly("--transparent",
                           "a PNG file keeps the picture's own transparency; --index0-transparent marks palette "
                           "index 0");
    } else if (parsed.settings.index0Transparent) {
        return usageError("--index0-transparent is for PNG output, not XYZ (an XYZ file keeps no alpha; --transparent "
                          "chooses its index 0)");
    }

    if (parser.isSet(folder)) {
        // The plan turns the inputs into jobs or gives an error. The format goes in as small
        // letters, so capitals in --to do not reach the plan.
        OutputPlan::Plan plan = OutputPlan::make(
            {positional, parsed.folder, PathNames::lowerCase(parser.value(to)), parser.isSet(recursive), isPicture});
        if (!plan.error.empty())
            return usageError(plan.error);
        parsed.jobs = std::move(plan.jobs);
    } else {
        const std::string& output = positional[1];
        // Standard output has no folder to ask for. A single OUTPUT has to go into a folder that
        // exists, unlike -o, whose folder may be missing.
        if (output != StandardStreams::Dash && !outputFolderExists(output))
            return usageError("the folder of the output " + inQuotes(output) + " does not exist");
        parsed.jobs.push_back({FilePaths::fromUtf8(positional[0]), FilePaths::fromUtf8(output)});
        // The comparison needs a file on both sides, and it reads parsed.jobs, so the job is added
        // first.
        if (positional[0] != StandardStreams::Dash && output != StandardStreams::Dash) {
            std::string replacing = OutputPlan::outputReplacingInput(parsed.jobs);
            if (!replacing.empty())
                return usageError(std::move(replacing));
        }
    }
    parsed.action = Parsed::Action::Convert;
    return parsed;
}

} // namespace CommandLine
