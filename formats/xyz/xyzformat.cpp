/*
 * Decodes the format's two fixed layouts, the 8-byte header and the 768-byte palette, from bytes
 * already in memory.
 */
#include "formats/xyz/xyzformat.h"

#include "raster/bytefields.h"

#include <algorithm>

namespace XYZFormat {

std::optional<ImageSides> sides(std::span<const unsigned char> header)
{
    if (header.size() < HeaderBytes || !std::equal(std::begin(Magic), std::end(Magic), header.begin()))
        return std::nullopt;
    // The low byte comes first: 40 01 at offset 4 is a width of 320.
    return ImageSides{ByteFields::u16(header.data() + 4), ByteFields::u16(header.data() + 6)};
}

Palette palette(const unsigned char* bytes)
{
    Palette colors;
    for (Argb::Color& color : colors) {
        color = Argb::rgb(bytes[0], bytes[1], bytes[2]);
        bytes += 3;
    }
    return colors;
}

} // namespace XYZFormat
