#pragma once

#include "formats/png/pngwriter.h"
#include "platform/hugepages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The entrances to the codecs for programs that start without Qt (the converter's and the
// thumbnailer's quick starts): the plain cases of reading an XYZ file and writing a PNG file,
// on bytes in memory. They answer only where the codec table would read or write the same
// without a word, and leave everything else, failures included, to the programs over the table.
namespace PlainCodecs {

// An XYZ file's picture: its palette, and its indices after the palette's bytes.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 256> palette{}; // 0xffRRGGBB
    HugePages::Buffer body; // the palette's 768 bytes, then width x height indices

    const unsigned char* indices() const;
};

// The size of the largest XYZ file readXYZ() takes.
std::uint64_t largestXYZFile();

// The picture of an XYZ file whose bytes are file, where XYZReader::read reads it without a
// word: the magic, both sides above 0 and within ImageBounds, one zlib stream that ends with the
// file's last byte, holds exactly the palette and the pixels and whose Adler-32 matches. Nothing
// for any other file, or when the memory cannot be had.
std::optional<IndexedPicture> readXYZ(std::span<const unsigned char> file);

// The PNG file of picture, as the PNG codec writes it (pngwriter.h); nothing when it is refused.
std::optional<std::vector<unsigned char>> encodePng(const PngWriter::Picture& picture);

} // namespace PlainCodecs
