// vistrel-xyz-thumbnailer as it is started: a thumbnail of a plainly good XYZ file
// (formats/plaincodecs.h), named by a path or a file:/// URI, is made here, without loading Qt,
// byte for byte as the full thumbnailer would make it; every other command line, and every file
// taken otherwise or failing, goes to the full thumbnailer (main.cpp), which then does the whole
// job and says everything there is to say.

#include "formats/plaincodecs.h"
#include "platform/fullprogram.h"
#include "platform/plainfiles.h"
#include "thumbnailer/indexedthumbnail.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// SIZE as plain decimal digits, 1 to 99,999,999.
std::optional<int> plainSize(std::string_view text)
{
    if (text.empty() || text.size() > 8 || text.front() == '0')
        return std::nullopt;
    int size = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (c - '0');
    }
    return size;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether text is valid UTF-8 (the full thumbnailer's file names are Unicode).
bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + std::size_t(length) > text.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7fu >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next >> 6) != 2)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += std::size_t(length);
    }
    return true;
}

// The local path of INPUT: an absolute path as it stands, or a file:/// URI of a plain path
// (percent-encoded bytes of UTF-8, no query or fragment). Nothing for anything else, which the
// full thumbnailer reads as it reads URIs.
std::optional<std::string> plainPath(std::string_view argument)
{
    if (argument.starts_with('/'))
        return std::string(argument);
    constexpr std::string_view Scheme = "file://";
    if (!argument.starts_with(Scheme) || !argument.substr(Scheme.size()).starts_with('/'))
        return std::nullopt;
    std::string path;
    for (std::size_t i = Scheme.size(); i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '?' || c == '#' || c == '\0')
            return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        const int high = i + 2 < argument.size() ? hexDigit(argument[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(argument[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += char(high * 16 + low);
        i += 2;
    }
    if (!validUtf8(path))
        return std::nullopt;
    return path;
}

// The thumbnail of the XYZ file at path as rows of red, green and blue bytes, as the PNG codec
// writes an image without alpha; nothing where the file is not plainly good. The file and its
// picture are let go on return, so that the PNG encoder's buffers take their memory again
// rather than pages the process has not touched yet, which cost more than the work here.
struct RgbThumbnail {
    IndexedThumbnail::Sides sides;
    std::vector<unsigned char> rows;
};

std::optional<RgbThumbnail> thumbnailOf(const std::string& path, int size)
{
    const auto file = PlainFiles::readWhole(path.c_str(), PlainCodecs::largestXYZFile());
    if (!file)
        return std::nullopt;
    const auto picture = PlainCodecs::readXYZ(file->view());
    if (!picture)
        return std::nullopt;
    const IndexedThumbnail::Rgb32 thumbnail = IndexedThumbnail::scaledDown(
        {picture->indices(), picture->width, {picture->width, picture->height}}, picture->palette, size);
    RgbThumbnail rgb{thumbnail.sides, {}};
    rgb.rows.reserve(thumbnail.pixels.size() * 3);
    for (const std::uint32_t pixel : thumbnail.pixels) {
        rgb.rows.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.rows.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.rows.push_back(static_cast<unsigned char>(pixel));
    }
    return rgb;
}

bool thumbnailPlainly(const char* sizeArgument, const char* inputArgument, const char* output)
{
    const std::optional<int> size = plainSize(sizeArgument);
    const std::optional<std::string> input = plainPath(inputArgument);
    if (!size || !input || output[0] == '\0' || !PlainFiles::replaceable(output))
        return false;
    const std::optional<RgbThumbnail> thumbnail = thumbnailOf(*input, *size);
    if (!thumbnail)
        return false;
    PngWriter::Picture png;
    png.width = thumbnail->sides.width;
    png.height = thumbnail->sides.height;
    png.layout = PngWriter::Layout::Rgb;
    png.firstRow = thumbnail->rows.data();
    png.rowBytes = std::ptrdiff_t(thumbnail->sides.width) * 3;
    const auto encoded = PlainCodecs::encodePng(png);
    return encoded && PlainFiles::replaceWhole(output, *encoded);
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        if (argc == 4 && thumbnailPlainly(argv[1], argv[2], argv[3]))
            return 0;
    } catch (const std::exception&) {
        // Memory ran out: the full program does the job again and says what became of it.
    }
    return FullProgram::handOver(argv, VISTREL_FULL_PROGRAM, "vistrel-xyz-thumbnailer");
}
