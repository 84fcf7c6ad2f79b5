// vistrel-xyz as it is started: a command line of one XYZ file to one PNG file
// ("vistrel-xyz IN.xyz OUT.png") whose file is plainly good (formats/plaincodecs.h) is converted
// here, without loading Qt, byte for byte as the full converter would; every other command line,
// and every file taken otherwise or failing, goes to the full converter (main.cpp), which then
// does the whole job and says everything there is to say.

#include "formats/plaincodecs.h"
#include "platform/fullprogram.h"
#include "platform/plainfiles.h"

#include <exception>
#include <string_view>

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// A file name the full converter takes as it stands: no option, no standard stream.
bool plainName(std::string_view name, std::string_view extension)
{
    return !name.empty() && name.front() != '-' && endsWith(name, extension);
}

bool convertPlainly(const char* input, const char* output)
{
    if (!plainName(input, ".xyz") || !plainName(output, ".png") || !PlainFiles::replaceable(output)
        || PlainFiles::sameFile(output, input))
        return false;
    const auto file = PlainFiles::readWhole(input, PlainCodecs::largestXYZFile());
    if (!file)
        return false;
    const auto picture = PlainCodecs::readXYZ(file->view());
    if (!picture)
        return false;
    PngWriter::Picture png;
    png.width = picture->width;
    png.height = picture->height;
    png.layout = PngWriter::Layout::Palette;
    png.firstRow = picture->indices();
    png.rowBytes = picture->width;
    png.palette = picture->palette;
    const auto encoded = PlainCodecs::encodePng(png);
    return encoded && PlainFiles::replaceWhole(output, *encoded);
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        if (argc == 3 && convertPlainly(argv[1], argv[2]))
            return 0;
    } catch (const std::exception&) {
        // Memory ran out: the full program does the job again and says what became of it.
    }
    return FullProgram::handOver(argv, VISTREL_FULL_PROGRAM, "vistrel-xyz");
}
