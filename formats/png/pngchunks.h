#pragma once

#include "formats/png/pngerrors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class TStream;

// The structural check of a PNG file that runs before any decoding: walks the chunks over the
// bytes alone and finds the first cause, in file order, for which the file is refused. What
// it accepts, libpng reads with the same meaning (no chunk that libpng would skip or reorder
// gets through), so the layout it records describes what libpng decodes.
namespace PngChunks {

// A chunk type as a big-endian number of its four letters, the form libpng reports.
constexpr std::uint32_t typeCode(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16
           | std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// The 8 bytes every PNG file starts with.
inline constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

inline constexpr std::uint32_t IHDR = typeCode("IHDR");
inline constexpr std::uint32_t PLTE = typeCode("PLTE");
inline constexpr std::uint32_t tRNS = typeCode("tRNS");
inline constexpr std::uint32_t IDAT = typeCode("IDAT");
inline constexpr std::uint32_t IEND = typeCode("IEND");

// The colour types of the IHDR chunk.
enum ColorType : int { Grey = 0, RGB = 2, Palette = 3, GreyAlpha = 4, RGBA = 6 };

// A chunk's data: byte offset from the file's start and length in bytes.
struct Span {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// What the check found in a file it accepts.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = Grey;
    bool interlaced = false;
    std::vector<std::uint8_t> palette;      // the PLTE data; empty without one
    bool hasTransparency = false;
    std::vector<std::uint8_t> transparency; // the tRNS data, when hasTransparency
    std::vector<Span> imageData;            // every IDAT's data, in file order
};

// Checks the file that the stream holds from its current position to its end: the signature;
// every chunk complete within the file, its CRC, its type and its place; IHDR's fields; PLTE
// and tRNS against the header; IDAT contiguous and present before IEND. The file is read once,
// in pieces, never held whole. Answers nothing and fills layout when the file passes,
// otherwise the first fault found (layout then holds what was read up to it). Leaves the
// stream's position anywhere.
std::optional<PngFault> check(TStream& stream, Layout& layout);

// The number of bytes the image data inflates to for this header: every row of every pass
// (seven with Adam7 interlacing) with its filter-type byte.
std::uint64_t inflatedBytes(const Layout& layout);

} // namespace PngChunks
