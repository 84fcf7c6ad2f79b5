/*
 * Checks and unpacks the parts of an XYZ file held in memory: sides, palette and compressed body.
 * Nothing here raises for a bad file; refusals come back as an empty optional or false.
 */
#include "formats/xyz/xyzbody.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

namespace XYZBody {

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

int u16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

} // namespace

std::optional<Sides> sides(const unsigned char* header, std::size_t count)
{
    if (count < HeaderBytes || std::memcmp(header, Magic, sizeof Magic) != 0)
        return std::nullopt;
    // Sides are 0 to 65535 with the low byte first (0x40 0x01 is 320); a side of 0 is passed on as
    // it is.
    return Sides{u16(header + 4), u16(header + 6)};
}

std::array<std::uint32_t, 256> palette(const unsigned char* bytes)
{
    std::array<std::uint32_t, 256> colours;
    for (std::uint32_t& colour : colours) {
        colour = 0xff000000u | std::uint32_t(bytes[0]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[2];
        bytes += 3;
    }
    return colours;
}

std::uint64_t wholeBound(std::uint64_t bodyBytes)
{
    // A body of 64,000 bytes gives 64,000 + 8,000 + 65,536 = 137,536.
    return bodyBytes + bodyBytes / 8 + 65536;
}

bool takenWhole(std::uint64_t compressedBytes, std::uint64_t bodyBytes)
{
    return compressedBytes > 0 && compressedBytes <= wholeBound(bodyBytes);
}

bool inflateExactly(const unsigned char* compressed, std::size_t count, unsigned char* out, std::size_t capacity)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor)
        return false;
    std::size_t usedIn = 0, madeOut = 0;
    const libdeflate_result result
        = libdeflate_zlib_decompress_ex(decompressor.get(), compressed, count, out, capacity, &usedIn, &madeOut);
    // libdeflate also reports success when input is left over or the output is short, so both
    // counts are compared.
    return result == LIBDEFLATE_SUCCESS && usedIn == count && madeOut == capacity;
}

} // namespace XYZBody
