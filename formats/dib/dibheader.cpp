#include "formats/dib/dibheader.h"

#include "base/platformfaults.h"
#include "raster/bytefields.h"

#include <bit>

// DIB layout, little-endian throughout: the info header, its size in its first u32: core (12:
// u16 width, u16 height, u16 planes, u16 bit count) or info (40: i32 width, i32 height,
// negative for top-down rows, u16 planes, u16 bit count, u32 compression, u32 image size, two
// i32 resolutions, u32 colours used, u32 colours important), extended by v2 (52, red/green/blue
// masks), v3 (56, alpha mask), v4 (108, colour space) and v5 (124, profile); three u32 masks
// after a 40-byte header when the compression is BI_BITFIELDS; the colour table (bit counts up
// to 8): B, G, R (and a reserved byte unless core); then, where the container puts them, the
// pixel rows, bottom row first unless top-down, each padded to 32 bits, or RLE codes.

namespace DibHeader {

namespace {

using ByteFields::i32;
using ByteFields::u16;
using ByteFields::u32;

bool isHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask must be one run of set bits (or none) inside the pixel's bits, apart from the other
// masks. Its width is free: the decoder scales every channel to a byte.
bool masksValid(const std::uint32_t (&masks)[3], int bitCount)
{
    const std::uint64_t pixelBits = (std::uint64_t(1) << bitCount) - 1;
    std::uint32_t seen = 0;
    for (std::uint32_t mask : masks) {
        if (mask & ~pixelBits || mask & seen)
            return false;
        if (mask != 0) {
            const std::uint64_t shifted = mask >> std::countr_zero(mask);
            if ((shifted & (shifted + 1)) != 0)
                return false;
        }
        seen |= mask;
    }
    return true;
}

// The alpha mask of a v3 or later header over 16- or 32-bit pixels, when it is one run of bits
// inside the pixel apart from the colour masks; 0 otherwise (the picture is then opaque).
std::uint32_t alphaMaskOf(const unsigned char* dib, const Header& h)
{
    if (h.headerBytes < 56 || (h.bitCount != 16 && h.bitCount != 32)
        || (h.compression != CompressionRgb && h.compression != CompressionBitfields))
        return 0;
    const std::uint32_t alpha = u32(dib + 52);
    const std::uint32_t alone[3] = {alpha, 0, 0};
    const bool apart = (alpha & (h.masks[0] | h.masks[1] | h.masks[2])) == 0;
    return alpha != 0 && apart && masksValid(alone, h.bitCount) ? alpha : 0;
}

} // namespace

Header read(const unsigned char* dib, std::int64_t available, ImagingFault invalid)
{
    if (available < 4)
        raiseFault(PlatformFault::Read);
    const std::uint32_t size = u32(dib);
    if (!isHeaderSize(size))
        raiseFault(invalid);
    if (available < std::int64_t(size))
        raiseFault(PlatformFault::Read);

    Header h;
    h.headerBytes = size;
    int planes = 0;
    std::uint32_t colorsUsed = 0;
    if (size == 12) {
        h.width = u16(dib + 4);
        h.height = u16(dib + 6);
        planes = u16(dib + 8);
        h.bitCount = u16(dib + 10);
        h.paletteEntryBytes = 3;
    } else {
        h.width = i32(dib + 4);
        const std::int64_t height = i32(dib + 8);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        planes = u16(dib + 12);
        h.bitCount = u16(dib + 14);
        h.compression = u32(dib + 16);
        colorsUsed = u32(dib + 32);
    }

    const int bits = h.bitCount;
    if (planes != 1 || h.width <= 0 || h.height <= 0)
        raiseFault(invalid);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        raiseFault(invalid);
    switch (h.compression) {
    case CompressionRgb:
        if (bits == 16) {
            h.masks[0] = 0x7C00;
            h.masks[1] = 0x03E0;
            h.masks[2] = 0x001F;
        } else if (bits == 32) {
            h.masks[0] = 0x00FF0000;
            h.masks[1] = 0x0000FF00;
            h.masks[2] = 0x000000FF;
        }
        break;
    case CompressionRle8:
    case CompressionRle4:
        if (bits != (h.compression == CompressionRle8 ? 8 : 4) || h.topDown)
            raiseFault(invalid);
        break;
    case CompressionBitfields:
        if (bits != 16 && bits != 32)
            raiseFault(invalid);
        if (size >= 52) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(dib + 40 + 4 * i);
        } else {
            if (available < std::int64_t(size) + 12)
                raiseFault(PlatformFault::Read);
            for (int i = 0; i < 3; ++i)
                h.masks[i] = u32(dib + size + 4 * i);
            h.maskBytes = 12;
        }
        if (!masksValid(h.masks, bits))
            raiseFault(invalid);
        break;
    default:
        raiseFault(invalid);
    }
    h.alphaMask = alphaMaskOf(dib, h);

    if (bits <= 8) {
        h.paletteEntries = colorsUsed != 0 ? std::int64_t(colorsUsed) : std::int64_t(1) << bits;
        if (h.paletteEntries > 256)
            raiseFault(invalid);
    }
    return h;
}

std::vector<Argb::Color> readPalette(const unsigned char* dib, std::int64_t available, const Header& header)
{
    if (header.tablesBytes() > available)
        raiseFault(PlatformFault::Read);
    std::vector<Argb::Color> palette;
    palette.reserve(header.paletteEntries);
    const unsigned char* entry = dib + header.headerBytes + header.maskBytes;
    for (std::int64_t i = 0; i < header.paletteEntries; ++i, entry += header.paletteEntryBytes)
        palette.push_back(Argb::rgb(entry[2], entry[1], entry[0]));
    return palette;
}

} // namespace DibHeader
