#include "formats/xyz/xyzreader.h"

#include "base/decompressionstream.h"
#include "base/hugepages.h"
#include "base/stream.h"
#include "formats/xyz/xyzerrors.h"
#include "raster/imagelimits.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace XYZReader {

namespace {

using XYZFormat::PaletteBytes;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates the zlib stream compressed into out; true only when the stream uses every compressed
// byte, its Adler-32 matches and it fills out exactly.
bool inflateExactly(std::span<const unsigned char> compressed, unsigned char* out, std::size_t capacity)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    std::size_t usedIn = 0, madeOut = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(decompressor.get(), compressed.data(),
                                                                   compressed.size(), out, capacity, &usedIn, &madeOut);
    return result == LIBDEFLATE_SUCCESS && usedIn == compressed.size() && madeOut == capacity;
}

// The whole way: the stream from the source's position to its end inflated in one piece into
// the room before the rows and the rows, packed, which then move to their places, the last
// first, so that no row is overwritten before it has moved. Answers the palette when the stream
// ends with the source's last byte and holds exactly the body; otherwise nothing, the source
// back at its position and the rows undefined.
std::optional<XYZFormat::Palette> readWhole(TStream& source, ImageSides sides, const Rows& rows)
{
    if (rows.leadingRoom < PaletteBytes)
        return std::nullopt;
    const std::int64_t start = source.position();
    const std::int64_t compressedBytes = source.size() - start;
    const std::uint64_t bodyBytes = XYZFormat::bodyBytes(sides);
    if (compressedBytes <= 0 || std::uint64_t(compressedBytes) > XYZFormat::wholeBound(bodyBytes))
        return std::nullopt;

    std::span<const unsigned char> compressed = source.heldRest();
    HugePages::Buffer fetched;
    if (compressed.size() != std::size_t(compressedBytes)) {
        fetched = HugePages::allocate(std::size_t(compressedBytes));
        if (!fetched || source.read(fetched.get(), compressedBytes) != compressedBytes) {
            source.setPosition(start);
            return std::nullopt;
        }
        compressed = {fetched.get(), std::size_t(compressedBytes)};
    }
    unsigned char* const body = rows.first - PaletteBytes;
    if (!inflateExactly(compressed, body, std::size_t(bodyBytes))) {
        source.setPosition(start);
        return std::nullopt;
    }
    const XYZFormat::Palette palette = XYZFormat::palette(body);
    const std::ptrdiff_t width = sides.width;
    if (rows.stride != width) {
        for (std::ptrdiff_t y = sides.height - 1; y > 0; --y)
            std::memmove(rows.first + y * rows.stride, rows.first + y * width, std::size_t(width));
    }
    source.setPosition(start + compressedBytes);
    return palette;
}

XYZFormat::Palette readChunks(TStream& source, ImageSides sides, const Rows& rows)
{
    TDecompressionStream body(source);
    unsigned char paletteBytes[PaletteBytes];
    if (body.read(paletteBytes, PaletteBytes) != std::int64_t(PaletteBytes))
        raiseFault(XYZFault::Palette);
    const XYZFormat::Palette palette = XYZFormat::palette(paletteBytes);
    for (int y = 0; y < sides.height && sides.width > 0; ++y) {
        if (body.read(rows.first + std::ptrdiff_t(y) * rows.stride, sides.width) != sides.width)
            raiseFault(XYZFault::FileSize);
    }

    // The last pixel may have been read while the Adler-32 still runs past the fetched chunk.
    if (!body.ended() && body.inputUsedUp() && source.position() < source.size() && !body.fetchAndVerifyEnd())
        raiseFault(XYZFault::FileSize);
    if (source.position() < source.size())
        raiseFault(XYZFault::FileSize);
    // A stream that goes on after the last pixel is most often a damaged one that still yields
    // the palette and the pixels, wrong ones: what the file holds of the rest is inflated for its
    // Adler-32. A rest larger than the body itself is refused rather than inflated on, so this
    // costs at most what the read did. A stream whose data ends with the last pixel and whose end
    // is cut off by the end of the file loads; one whose further data is cut off cannot be told
    // from a damaged one and is refused.
    if (!body.ended()) {
        using Rest = TDecompressionStream::Rest;
        const Rest rest = body.discardFetchedRest(std::int64_t(XYZFormat::bodyBytes(sides)));
        if (rest == Rest::DataCutOff || rest == Rest::BeyondLimit)
            raiseFault(XYZFault::FileSize);
    }
    return palette;
}

XYZFormat::Palette readBodyOf(TStream& source, ImageSides sides, const Rows& rows, bool wholeFirst)
{
    if (wholeFirst) {
        if (const std::optional<XYZFormat::Palette> palette = readWhole(source, sides, rows))
            return *palette;
    }
    return readChunks(source, sides, rows);
}

RasterImage readFile(TStream& source, bool wholeFirst)
{
    const ImageSides sides = readHeader(source);
    ImageLimits::checkPixels(sides.width, sides.height);
    // The palette's room in front, so that a body inflated whole lands in place.
    RasterImage image = ImageLimits::allocate(sides.width, sides.height, PixelLayout::Indexed8, PaletteBytes);
    const Rows rows{image.bits(), image.stride(), image.hasPixels() ? PaletteBytes : 0};
    const XYZFormat::Palette palette = readBodyOf(source, sides, rows, wholeFirst && image.hasPixels());
    image.palette.assign(palette.begin(), palette.end());
    image.bitsPerPixel = 8;
    return image;
}

} // namespace

ImageSides readHeader(TStream& source)
{
    unsigned char header[XYZFormat::HeaderBytes];
    const std::int64_t got = source.read(header, sizeof header);
    const std::optional<ImageSides> sides = XYZFormat::sides({header, std::size_t(std::max<std::int64_t>(got, 0))});
    if (!sides)
        raiseFault(XYZFault::Header);
    return *sides;
}

XYZFormat::Palette readBody(TStream& source, ImageSides sides, const Rows& rows)
{
    return readBodyOf(source, sides, rows, sides.width > 0 && sides.height > 0);
}

RasterImage read(TStream& source)
{
    return readFile(source, true);
}

RasterImage readChunked(TStream& source)
{
    return readFile(source, false);
}

} // namespace XYZReader
