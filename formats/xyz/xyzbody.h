#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The parts of reading an XYZ file (layout in xyzreader.h) that need nothing but bytes: the
// header and the one-shot inflation of a whole body with libdeflate. The reader builds on them,
// and so do the small programs that start without Qt (formats/plaincodecs.h).
namespace XYZBody {

// The magic every XYZ file starts with.
inline constexpr char Magic[4] = {'X', 'Y', 'Z', '1'};

inline constexpr std::size_t HeaderBytes = 8;
inline constexpr std::size_t PaletteBytes = 768;

struct Sides {
    int width = 0;
    int height = 0;
};

// The width and height of a file's first HeaderBytes; nothing when fewer bytes are given or the
// magic "XYZ1" differs.
std::optional<Sides> sides(const unsigned char* header, std::size_t count);

// The palette's 768 bytes (red, green, blue) as opaque colours, 0xffRRGGBB (a QRgb).
std::array<std::uint32_t, 256> palette(const unsigned char* bytes);

// The most compressed bytes taken whole for a body of bodyBytes: fixed Huffman codes spend up to
// 9 bits on a literal, so any stream an encoder makes stays below this; a longer one is left to
// the chunked reader rather than read into memory at once.
std::uint64_t wholeBound(std::uint64_t bodyBytes);

// Whether a zlib stream of compressedBytes is read whole for a body of bodyBytes: some bytes, at
// most wholeBound(bodyBytes).
bool takenWhole(std::uint64_t compressedBytes, std::uint64_t bodyBytes);

// Inflates the zlib stream compressed (count bytes) into out (capacity bytes); true only when the
// stream uses every compressed byte, its Adler-32 matches and it fills out exactly. Safe to call
// from several threads.
bool inflateExactly(const unsigned char* compressed, std::size_t count, unsigned char* out, std::size_t capacity);

} // namespace XYZBody
