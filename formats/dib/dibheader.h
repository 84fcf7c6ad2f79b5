#pragma once

#include "raster/imagingfaults.h"

#include "raster/argb.h"

#include <cstdint>
#include <vector>

// The header of a device-independent bitmap (DIB), the picture inside BMP and ICO files and
// inside the bitmap records of metafiles: the info header, the colour masks and the colour
// table, read with bounds checks. All sizes are computed in 64-bit arithmetic.
namespace DibHeader {

// biCompression values this reader accepts.
enum Compression : std::uint32_t { CompressionRgb = 0, CompressionRle8 = 1, CompressionRle4 = 2, CompressionBitfields = 3 };

// A parsed info header (core 12, info 40, v2 52, v3 56, v4 108 or v5 124 bytes).
struct Header {
    std::int64_t headerBytes = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // number of rows, always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = CompressionRgb;
    // Red, green and blue masks of 16- and 32-bit pixels: those of BI_BITFIELDS, or the fixed
    // 5-5-5 and 8-8-8 layouts of BI_RGB. maskBytes: how many bytes they take after the header
    // (12 for BI_BITFIELDS after a 40-byte header, 0 otherwise).
    std::uint32_t masks[3] = {};
    std::int64_t maskBytes = 0;
    // The alpha mask of a v3, v4 or v5 header over 16- or 32-bit pixels (one run of bits apart
    // from the colour masks), 0 when there is none or it is not usable.
    std::uint32_t alphaMask = 0;
    // Colour table of a bitmap of 8 bits per pixel or fewer: entries and bytes per entry
    // (3 after a core header, 4 otherwise).
    std::int64_t paletteEntries = 0;
    std::int64_t paletteEntryBytes = 4;

    bool rle() const { return compression == CompressionRle8 || compression == CompressionRle4; }
    // Bytes from the start of the header to the end of the masks and the colour table.
    std::int64_t tablesBytes() const { return headerBytes + maskBytes + paletteEntries * paletteEntryBytes; }
    // Bytes of one uncompressed row, padded to 32 bits.
    std::int64_t stride() const { return (width * bitCount + 31) / 32 * 4; }
};

// Reads the info header at dib, of which available bytes exist, and its masks. A header or
// masks running past available raise EReadError "Stream-Lesefehler"; a size, bit count,
// compression, plane count, mask or dimension that this reader does not take (including
// top-down RLE, more than 256 palette entries, and a mask that is not one run of bits inside the
// pixel or that overlaps another; a mask may be of any width) raise EInvalidGraphic with
// invalidMessage.
Header read(const unsigned char* dib, std::int64_t available, ImagingFault invalid);

// The colour table of a header as RGB values (alpha 0xFF). A table running past available
// raises EReadError.
std::vector<Argb::Color> readPalette(const unsigned char* dib, std::int64_t available, const Header& header);

} // namespace DibHeader
