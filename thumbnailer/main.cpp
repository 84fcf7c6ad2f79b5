// vistrel-xyz-thumbnailer SIZE INPUT OUTPUT: writes a PNG thumbnail of the image INPUT (a path
// or a file: URI), its longer side at most SIZE pixels, as file managers run it through the
// vistrel-xyz.thumbnailer entry for XYZ files. It reads what the file holds, whatever its name
// says, as the codec table reads it, and writes the PNG with the table's PNG codec, replacing
// OUTPUT only with a complete file. Status 0 on success (and for --help and --version, which
// write to standard output); 1 with the reason on standard error when the file cannot be read
// or the thumbnail not written; 2 for wrong arguments.

#include "base/exceptions.h"
#include "base/filereplacement.h"
#include "base/memorystream.h"
#include "base/platformfaults.h"
#include "formats/codectable.h"
#include "thumbnailer/commandline.h"
#include "thumbnailer/thumbnail.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

const char Usage[] = "Usage: vistrel-xyz-thumbnailer SIZE INPUT OUTPUT\n";

const char Help[] =
    "Writes a PNG thumbnail of the picture INPUT (a path or a file: URI) to OUTPUT, its longer\n"
    "side at most SIZE pixels, the aspect kept and every pixel averaged into it; a picture no\n"
    "larger than SIZE keeps its size. File managers run it for XYZ images through its\n"
    "thumbnailer entry. It reads every format vistrel-xyz reads, by what the file holds.\n"
    "\n"
    "Options:\n"
    "  -h, --help   Shows this help.\n"
    "  --version    Shows the program's version.\n"
    "\n"
    "Exit status: 0 when the thumbnail was written; 1 when the file could not be read or the\n"
    "thumbnail not written (the reason on standard error); 2 when the arguments are wrong.\n";

int failWith(std::string_view message, int status)
{
    const std::string line = "vistrel-xyz-thumbnailer: " + CommandLine::printable(message) + "\n";
    std::fputs(line.c_str(), stderr);
    return status;
}

// The thumbnail as a PNG file, written whole or not at all.
void writePng(const RasterImage& thumbnail, const std::filesystem::path& output)
{
    TMemoryStream encoded;
    CodecTable::byName("PNG")->write(encoded, thumbnail, {});
    FileReplacement file(output);
    file.stream().writeBuffer(encoded.bytes().data(), std::int64_t(encoded.bytes().size()));
    file.commit();
}

// Reads the picture at input and writes its thumbnail to output; raises what reading and
// writing raise. Answers the status.
int thumbnail(int size, const std::string& input, const std::filesystem::path& output)
{
    const std::filesystem::path inputPath(input);
    const CodecTable::Reading reading;
    RasterImage picture = CodecTable::readFile(inputPath, CodecForm::Stored);
    if (!picture.hasPixels())
        return failWith(input + ": the picture has no pixels (" + std::to_string(picture.width()) + " x "
                            + std::to_string(picture.height()) + ")",
                        1);
    writePng(Thumbnail::scaledDown(std::move(picture), size), output);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::span<char*> args(argv + 1, argc > 0 ? std::size_t(argc - 1) : 0);
    if (args.size() == 1 && (std::string_view(args[0]) == "--help" || std::string_view(args[0]) == "-h")) {
        std::fputs(Usage, stdout);
        std::fputs("\n", stdout);
        std::fputs(Help, stdout);
        return 0;
    }
    if (args.size() == 1 && std::string_view(args[0]) == "--version") {
        std::printf("vistrel-xyz-thumbnailer %s\n", VISTREL_VERSION);
        return 0;
    }
    const std::optional<int> size = args.size() == 3 ? CommandLine::size(args[0]) : std::nullopt;
    if (!size) {
        std::fputs(Usage, stderr);
        std::fputs("Try 'vistrel-xyz-thumbnailer --help'.\n", stderr);
        return 2;
    }
    const std::optional<std::string> input = CommandLine::localPath(args[1]);
    if (!input)
        return failWith(std::string("not a local file: ") + args[1], 1);
    try {
        return thumbnail(*size, *input, std::filesystem::path(args[2]));
    } catch (const Exception& e) {
        return failWith(*input + ": " + e.shellMessage(), 1);
    } catch (const std::bad_alloc&) {
        return failWith(*input + ": " + faultShellText(PlatformFault::OutOfResources), 1);
    } catch (const std::exception& e) {
        // The system refused something else (a thread, say): said as it is rather than a crash.
        return failWith(*input + ": " + e.what(), 1);
    }
}
