#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// An XYZ file made of a gdk-pixbuf picture (8 bits per sample, RGB or RGBA), over the core XYZ
// codec; plain C++, no GLib. XYZ holds 256 colours: a picture of at most 256 distinct colours is
// written exactly, its colours in the order they first occur (rows top to bottom) as the palette;
// one of more is refused. Alpha is not stored (XYZ has none): each pixel keeps its colour
// channels, as the Qt plugin writes.
namespace XYZPixbufSave {

// The zlib level a "compression" option value names: a whole number from 0 to 9 in decimal
// digits, white space around it, a sign and leading zeros taken ("9", " +07"). Raises
// EPixbufBadLevel for any other text.
int level(std::string_view value);

// The file of a width x height picture (both above 0) whose rows start rowstride bytes apart at
// pixels, channels (3 or 4) bytes per pixel, red first; at zlibLevel (0 to 9). Raises
// EPixbufTooManyColors for more than 256 colours, otherwise what the codec raises.
std::vector<unsigned char> encode(const unsigned char* pixels, int width, int height, std::ptrdiff_t rowstride,
                                  int channels, int zlibLevel);

} // namespace XYZPixbufSave
