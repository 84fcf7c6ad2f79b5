/*
 * Turns 8-bit RGB or RGBA rows into an XYZ file in memory, and parses the compression option that
 * goes with it. encode() copies the pixels to an Rgb32 picture, checks that their colours fit a
 * palette, and only then lets the codec write. It does not check the level itself; level() does
 * that for option text.
 */
#include "gdkpixbuf/xyzpixbufsave.h"

#include "base/memorystream.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzformat.h"
#include "gdkpixbuf/pixbuffaults.h"
#include "raster/imagecolors.h"
#include "raster/imagelimits.h"

#include <string>

namespace XYZPixbufSave {

int level(std::string_view value)
{
    // Read as the loader always read it: white space around, one sign, decimal digits.
    constexpr std::string_view WhiteSpace = " \t\n\v\f\r";
    std::string_view digits = value;
    const std::size_t first = digits.find_first_not_of(WhiteSpace);
    digits = first == std::string_view::npos ? std::string_view()
                                             : digits.substr(first, digits.find_last_not_of(WhiteSpace) + 1 - first);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    int number = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
        // Stopping once number passes 9 keeps long input from overflowing: "100" ends at its third
        // digit and "10" at the check below, while "007" gives 7.
        valid = valid && c >= '0' && c <= '9' && number <= 9;
        if (!valid)
            break;
        number = number * 10 + (c - '0');
    }
    // A minus sign is taken with zero alone, so "-0" is level 0 and "-1" is refused.
    if (!valid || number > 9 || (negative && number != 0))
        raiseFault(PixbufFault::BadLevel, {std::string(value)});
    return number;
}

std::vector<unsigned char> encode(const unsigned char* pixels, int width, int height, std::ptrdiff_t rowstride,
                                  int channels, int zlibLevel)
{
    RasterImage colors = ImageLimits::allocate(width, height, PixelLayout::Rgb32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = pixels + std::ptrdiff_t(y) * rowstride;
        Argb::Color* out = colors.colors(y);
        // Stepping by channels passes over a fourth byte unread.
        for (int x = 0; x < width; ++x, in += channels)
            out[x] = Argb::rgb(in[0], in[1], in[2]);
    }
    if (!ImageColors::firstSeen(colors, XYZFormat::PaletteEntries))
        raiseFault(PixbufFault::TooManyColors);
    TMemoryStream file;
    XyzCodec.write(file, colors, {zlibLevel});
    return file.takeBytes();
}

} // namespace XYZPixbufSave
