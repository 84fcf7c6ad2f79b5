#include "formats/ico/icoformat.h"

#include "base/memorystream.h"
#include "base/platformfaults.h"
#include "formats/dib/dibdecoder.h"
#include "formats/png/pngcodec.h"
#include "formats/png/pngerrors.h"
#include "raster/bytefields.h"
#include "raster/imagelimits.h"
#include "raster/imagingfaults.h"

#include <cstdlib>
#include <cstring>

// ICO file layout, little-endian:
//   header, 6 bytes: u16 reserved, u16 type (1 icon; 0 is written by some tools and read the
//   same; 2 is a cursor), u16 image count;
//   one 16-byte directory entry per image: u8 width, u8 height (0 meaning 256), u8 colour
//   count, u8 reserved, u16 planes, u16 bit count, u32 bytes of the image, u32 offset of the
//   image from the start of the file;
//   the images: a PNG file, or a DIB whose info header gives twice the image's height, followed
//   by its colour table, its pixel rows and a 1-bit AND mask (a set bit is transparent), each
//   row padded to 32 bits, both in the row order of the DIB.

namespace IcoFormat {

namespace {

using ByteFields::u16;
using ByteFields::u32;

constexpr std::int64_t HeaderBytes = 6;
constexpr std::int64_t EntryBytes = 16;
constexpr std::int64_t PreferredSize = 32;
constexpr std::uint32_t CoreHeaderBytes = 12;

[[noreturn]] void raiseInvalid() { raiseFault(ImagingFault::InvalidIcon); }

struct Entry {
    const unsigned char* image = nullptr;
    std::int64_t bytes = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    bool png = false;
};

// Ranks by closeness to the preferred size, then by colour depth; the earlier entry wins ties.
bool better(const Entry& candidate, const Entry& best)
{
    const std::int64_t candidateDistance =
        std::abs(candidate.width - PreferredSize) + std::abs(candidate.height - PreferredSize);
    const std::int64_t bestDistance = std::abs(best.width - PreferredSize) + std::abs(best.height - PreferredSize);
    if (candidateDistance != bestDistance)
        return candidateDistance < bestDistance;
    return candidate.bitCount > best.bitCount;
}

// A PNG image is read by the PNG reader; what it refuses is an icon that cannot be decoded.
RasterImage decodePng(const Entry& entry)
{
    TSpanStream stream({entry.image, std::size_t(entry.bytes)});
    try {
        return PngCodec.read(stream, CodecForm::Colours);
    } catch (const EPNGError&) {
        raiseInvalid();
    }
}

// The AND mask as alpha: 0 where its bit is set, 255 elsewhere.
void applyMask(RasterImage& image, const unsigned char* mask, std::int64_t maskStride, bool topDown)
{
    const int rows = image.height();
    for (int r = 0; r < rows; ++r) {
        const unsigned char* bits = mask + r * maskStride;
        Argb::Color* line = image.colors(topDown ? r : rows - 1 - r);
        for (int x = 0; x < image.width(); ++x) {
            const bool transparent = (bits[x / 8] >> (7 - x % 8)) & 1;
            line[x] = transparent ? (line[x] & Argb::RgbMask) : Argb::opaque(line[x]);
        }
    }
}

// A DIB image: 32-bit pixels with an alpha of their own keep it; all others (including 32-bit
// pixels whose alpha is zero throughout, written before icons had alpha, which the decoder
// answers opaque) take it from the mask.
RasterImage decodeDib(const Entry& entry)
{
    const DibHeader::Header header = DibHeader::read(entry.image, entry.bytes, ImagingFault::InvalidIcon);
    // Icons hold no RLE data: the mask could not be found after it.
    if (header.rle())
        raiseInvalid();
    const std::int64_t width = header.width;
    const std::int64_t height = header.height / 2;
    if (height <= 0)
        raiseInvalid();
    ImageLimits::checkPixels(width, height);
    const std::vector<Argb::Color> palette = DibHeader::readPalette(entry.image, entry.bytes, header);
    const std::int64_t maskStride = (width + 31) / 32 * 4;
    const std::int64_t maskOffset = header.tablesBytes() + header.stride() * height;
    if (maskOffset + maskStride * height > entry.bytes)
        raiseFault(PlatformFault::Read);

    RasterImage image = DibDecoder::decodePixels(header, palette, entry.image + header.tablesBytes(),
                                                 entry.bytes - header.tablesBytes(), height, DibDecoder::Alpha::Kept);
    if (image.layout() != PixelLayout::Argb32) {
        image.reinterpret(PixelLayout::Argb32);
        applyMask(image, entry.image + maskOffset, maskStride, header.topDown);
    }
    return image;
}

} // namespace

RasterImage read(std::span<const unsigned char> file)
{
    const std::int64_t size = std::int64_t(file.size());
    if (size < HeaderBytes)
        raiseFault(PlatformFault::Read);
    const unsigned char* bytes = file.data();
    if (u16(bytes + 2) > 1)
        raiseInvalid();
    const std::int64_t count = u16(bytes + 4);
    if (count == 0)
        raiseInvalid();
    const std::int64_t directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        raiseFault(PlatformFault::Read);

    Entry best;
    for (std::int64_t i = 0; i < count; ++i) {
        const unsigned char* directory = bytes + HeaderBytes + EntryBytes * i;
        const std::int64_t imageBytes = u32(directory + 8);
        const std::int64_t offset = u32(directory + 12);
        if (imageBytes == 0 || offset < directoryEnd)
            raiseInvalid();
        if (offset > size || size - offset < imageBytes)
            raiseFault(PlatformFault::Read);
        Entry entry;
        entry.image = bytes + offset;
        entry.bytes = imageBytes;
        entry.width = directory[0] != 0 ? directory[0] : 256;
        entry.height = directory[1] != 0 ? directory[1] : 256;
        entry.png = PngCodec.matches({entry.image, std::size_t(imageBytes)});
        // The directory's bit count is often left 0; the DIB's own header tells.
        if (entry.png)
            entry.bitCount = 32;
        else if (imageBytes >= 16 && u32(entry.image) != CoreHeaderBytes)
            entry.bitCount = u16(entry.image + 14);
        else if (imageBytes >= CoreHeaderBytes)
            entry.bitCount = u16(entry.image + 10);
        else
            entry.bitCount = u16(directory + 6);
        if (!best.image || better(entry, best))
            best = entry;
    }

    RasterImage image = best.png ? decodePng(best) : decodeDib(best);
    image.reinterpret(PixelLayout::Argb32);
    image.palette.clear();
    return image;
}

} // namespace IcoFormat
