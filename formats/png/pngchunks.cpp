#include "formats/png/pngchunks.h"

#include "base/stream.h"
#include "formats/png/pngbytesource.h"
#include "raster/bytefields.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace PngChunks {

namespace {

// A PNG file is the 8-byte signature followed by chunks, each a 4-byte big-endian data length,
// a 4-byte type of ASCII letters, the data and a CRC-32 over type and data. A type whose
// first letter is upper case is critical: a reader that does not know it must refuse the file.
constexpr std::size_t ChunkOverheadBytes = 12;
constexpr std::uint32_t IhdrBytes = 13;
constexpr std::uint32_t MaxSidePx = 65535;
constexpr std::uint32_t MaxPaletteEntries = 256;

// The largest PLTE (256 entries) and tRNS (256 entries) data; longer ones are invalid and
// only run through the CRC.
constexpr std::uint32_t MaxKeptDataBytes = 3 * MaxPaletteEntries;

bool isLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isValidType(std::uint32_t type)
{
    return isLetter(std::uint8_t(type >> 24)) && isLetter(std::uint8_t(type >> 16))
           && isLetter(std::uint8_t(type >> 8)) && isLetter(std::uint8_t(type));
}

bool isCritical(std::uint32_t type)
{
    return (type & 0x20000000u) == 0;
}

bool isValidDepth(int colorType, int bitDepth)
{
    switch (colorType) {
    case Grey:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case Palette:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case RGB:
    case GreyAlpha:
    case RGBA:
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

// IHDR: width, height (4 bytes each), bit depth, colour type, compression, filter and
// interlace method (1 byte each). Checked field by field in file order.
std::optional<PngFault> readHeader(const std::uint8_t* data, std::uint32_t length, Layout& layout)
{
    if (length != IhdrBytes)
        return PngFault::InvalidIHDR;
    layout.width = ByteFields::u32be(data);
    layout.height = ByteFields::u32be(data + 4);
    for (const std::uint32_t side : {layout.width, layout.height}) {
        if (side > MaxSidePx)
            return PngFault::SizeExceeds;
        if (side == 0)
            return PngFault::InvalidIHDR;
    }
    layout.bitDepth = data[8];
    layout.colorType = data[9];
    if (!isValidDepth(layout.colorType, layout.bitDepth))
        return PngFault::InvalidIHDR;
    if (data[10] != 0)
        return PngFault::UnknownCompression;
    if (data[11] != 0)
        return PngFault::InvalidIHDR;
    if (data[12] > 1)
        return PngFault::UnknownInterlace;
    layout.interlaced = data[12] == 1;
    return std::nullopt;
}

enum class ImageData { Before, Inside, After };

} // namespace

std::optional<PngFault> check(TStream& stream, Layout& layout)
{
    layout = Layout();
    const std::uint64_t fileBytes = std::uint64_t(std::max<std::int64_t>(0, stream.remaining()));
    PngByteSource source(stream);
    std::array<std::uint8_t, Signature.size()> signature{};
    if (fileBytes < Signature.size() || !source.read(signature.data(), signature.size()) || signature != Signature)
        return PngFault::InvalidFileHeader;

    std::uint64_t position = Signature.size();
    bool first = true;
    bool seenPalette = false;
    ImageData imageData = ImageData::Before;
    std::vector<std::uint8_t> data;
    for (;;) {
        const std::uint64_t remaining = fileBytes - position;
        std::uint8_t head[8];
        if (remaining < ChunkOverheadBytes || !source.read(head, sizeof head))
            return PngFault::UnexpectedEnd;
        const std::uint32_t length = ByteFields::u32be(head);
        if (length > remaining - ChunkOverheadBytes)
            return PngFault::UnexpectedEnd;
        const std::uint32_t type = ByteFields::u32be(head + 4);
        if (first && type != IHDR)
            return PngFault::IHDRNotFirst;

        // The CRC runs over type and data; the data of the few chunks that are read further
        // is kept on the way.
        const bool keep = (type == IHDR || type == PLTE || type == tRNS) && length <= MaxKeptDataBytes;
        data.clear();
        uLong crc = crc32_z(crc32_z(0, nullptr, 0), head + 4, 4);
        std::uint8_t stored[4];
        const bool complete = source.take(length, [&](const std::uint8_t* piece, std::size_t n) {
            crc = crc32_z(crc, piece, n);
            if (keep)
                data.insert(data.end(), piece, piece + n);
        }) && source.read(stored, sizeof stored);
        if (!complete)
            return PngFault::UnexpectedEnd;
        if (crc != ByteFields::u32be(stored))
            return PngFault::InvalidCRC;
        if (!isValidType(type))
            return PngFault::UnknownCriticalChunk;
        if (imageData == ImageData::Inside && type != IDAT)
            imageData = ImageData::After;

        // PLTE comes before the image data, at most once, never for grey images; tRNS after
        // PLTE (for palette images) and before the image data, at most once. libpng skips a
        // misplaced one with a warning, which would silently change the picture.
        if (type == IHDR) {
            if (!first || !keep)
                return PngFault::InvalidIHDR;
            if (const std::optional<PngFault> fault = readHeader(data.data(), length, layout))
                return fault;
        } else if (type == PLTE) {
            const std::uint32_t entries = length / 3;
            if (seenPalette || layout.hasTransparency || imageData != ImageData::Before
                || layout.colorType == Grey || layout.colorType == GreyAlpha || length == 0
                || length % 3 != 0 || entries > MaxPaletteEntries
                || (layout.colorType == Palette && entries > 1u << layout.bitDepth))
                return PngFault::InvalidPalette;
            seenPalette = true;
            layout.palette = data;
        } else if (type == tRNS) {
            if (layout.hasTransparency || imageData != ImageData::Before)
                return PngFault::InvalidPalette;
            bool valid = false;
            switch (layout.colorType) {
            case Grey:
                valid = length == 2;
                break;
            case RGB:
                valid = length == 6;
                break;
            case Palette:
                valid = seenPalette && length > 0 && length <= layout.palette.size() / 3;
                break;
            default: // the image has an alpha channel already
                break;
            }
            if (!valid)
                return PngFault::InvalidPalette;
            layout.hasTransparency = true;
            layout.transparency = data;
        } else if (type == IDAT) {
            if (imageData == ImageData::After)
                return PngFault::MissingMultipleIDAT;
            if (layout.colorType == Palette && !seenPalette)
                return PngFault::InvalidPalette;
            imageData = ImageData::Inside;
            layout.imageData.push_back({position + 8, length});
        } else if (type == IEND) {
            if (imageData == ImageData::Before)
                return PngFault::NoImageData;
            return std::nullopt;
        } else if (isCritical(type)) {
            return PngFault::UnknownCriticalChunk;
        }
        first = false;
        position += ChunkOverheadBytes + length;
    }
}

std::uint64_t inflatedBytes(const Layout& layout)
{
    int channels = 1;
    switch (layout.colorType) {
    case RGB:
        channels = 3;
        break;
    case GreyAlpha:
        channels = 2;
        break;
    case RGBA:
        channels = 4;
        break;
    default:
        break;
    }
    const std::uint64_t bitsPerPixel = std::uint64_t(channels) * std::uint64_t(layout.bitDepth);
    const auto passBytes = [&](std::uint64_t columns, std::uint64_t rows) -> std::uint64_t {
        if (columns == 0 || rows == 0)
            return 0;
        return rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!layout.interlaced)
        return passBytes(layout.width, layout.height);

    // Adam7: each pass takes every xStep-th column from xStart and every yStep-th row from yStart.
    constexpr std::uint64_t xStart[7] = {0, 4, 0, 2, 0, 1, 0};
    constexpr std::uint64_t xStep[7] = {8, 8, 4, 4, 2, 2, 1};
    constexpr std::uint64_t yStart[7] = {0, 0, 4, 0, 2, 0, 1};
    constexpr std::uint64_t yStep[7] = {8, 8, 8, 4, 4, 2, 2};
    const auto count = [](std::uint64_t size, std::uint64_t start, std::uint64_t step) -> std::uint64_t {
        return size > start ? (size - start + step - 1) / step : 0;
    };
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += passBytes(count(layout.width, xStart[pass], xStep[pass]),
                           count(layout.height, yStart[pass], yStep[pass]));
    return total;
}

} // namespace PngChunks
