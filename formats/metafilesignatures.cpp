/*
 * Tells the kinds of metafile apart by a file's first bytes alone. Each test compares the length
 * before it reads a field, so a head that is too short just does not match.
 */
#include "formats/metafilesignatures.h"

#include "raster/bytefields.h"

namespace MetafileSignatures {

namespace {

using ByteFields::u16;
using ByteFields::u32;

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint16_t MetaHeaderWords = 9;
constexpr std::uint32_t EmrHeader = 1;
constexpr std::uint32_t EmfSignature = 0x464D4520;

} // namespace

bool wmf(std::span<const unsigned char> head)
{
    const unsigned char* bytes = head.data();
    if (head.size() >= 4 && u32(bytes) == PlaceableKey)
        return true;
    return head.size() >= 6 && (u16(bytes) == 1 || u16(bytes) == 2) && u16(bytes + 2) == MetaHeaderWords
           && (u16(bytes + 4) == 0x0100 || u16(bytes + 4) == 0x0300);
}

bool emf(std::span<const unsigned char> head)
{
    // 44 bytes are needed because the signature takes the four from offset 40.
    return head.size() >= 44 && u32(head.data()) == EmrHeader && u32(head.data() + 40) == EmfSignature;
}

} // namespace MetafileSignatures
