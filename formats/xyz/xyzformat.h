#pragma once

#include "raster/argb.h"
#include "raster/codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The XYZ file format, a 256-colour format. All offsets from the file's first byte:
//
//   0  4  magic "XYZ1" (58 59 5A 31), compared byte for byte
//   4  2  width, unsigned little-endian, 0 to 65,535
//   6  2  height, likewise
//   8  .. one zlib stream (RFC 1950) holding the body:
//           768 bytes  the palette, 256 entries of red, green, blue
//           w x h      one palette index per pixel, rows top to bottom, each left to right
//
// A width or height of 0 is valid: the body holds the palette alone. Nothing is meant to follow
// the zlib stream. This header holds the format's constants and the bounds the programs put on
// its files; the reader (xyzreader.h) and the writer (xyzwriter.h) build on them.
namespace XYZFormat {

inline constexpr unsigned char Magic[4] = {'X', 'Y', 'Z', '1'};
inline constexpr std::size_t HeaderBytes = 8;
inline constexpr int PaletteEntries = 256;
inline constexpr std::size_t PaletteBytes = 3 * PaletteEntries;
inline constexpr int MaxSide = 65535;
// The reader fetches the zlib stream in chunks of this many bytes, counted from offset 8, and
// only when it has used up what it fetched; how far it has fetched decides how much surplus
// after the stream goes unnoticed (xyzreader.h).
inline constexpr std::int64_t ChunkBytes = 65536;

using Palette = std::array<Argb::Color, PaletteEntries>;

// The width and height of a file's first HeaderBytes; nothing when fewer bytes are given or the
// magic "XYZ1" differs.
std::optional<ImageSides> sides(std::span<const unsigned char> header);

// The palette's 768 bytes (red, green, blue) as opaque colours.
Palette palette(const unsigned char* bytes);

// The bytes of the body of a picture of these sides: the palette and one index a pixel.
constexpr std::uint64_t bodyBytes(ImageSides sides)
{
    return PaletteBytes + std::uint64_t(sides.width) * std::uint64_t(sides.height);
}

// The most compressed bytes read whole for a body of bodyBytes: fixed Huffman codes spend up to
// 9 bits on a literal, so any stream an encoder makes stays below this; a longer one is left to
// the chunked reader rather than read into memory at once.
constexpr std::uint64_t wholeBound(std::uint64_t bodyBytes)
{
    return bodyBytes + bodyBytes / 8 + ChunkBytes;
}

// The most bytes a reader that gathers a file from a source that is not a whole file (a pipe, pieces
// fed one after another) keeps for a picture of these sides: the header, zlib's framing, twice
// the body and one chunk. Beyond twice its body, a file's compressed data would have to be made of
// stored blocks of under 5 bytes; the reader itself lets surplus bytes within its last fetched
// chunk pass. A file that goes on past this is refused as a defective file length.
constexpr std::uint64_t largestFileBytes(ImageSides sides)
{
    constexpr std::uint64_t ZlibFrameBytes = 6;
    return HeaderBytes + ZlibFrameBytes + 2 * bodyBytes(sides) + ChunkBytes;
}

} // namespace XYZFormat
