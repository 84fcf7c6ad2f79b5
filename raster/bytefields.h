/*
 * Converts between integers and bytes in a fixed order by shifting, so the results depend on
 * neither the machine's byte order nor the pointer's alignment. The caller makes sure that the 2
 * or 4 bytes of the field lie behind the pointer, while the append functions make the room in the
 * vector themselves.
 */
#pragma once

#include <cstdint>
#include <vector>

// The little-endian fields of the Windows file formats (BMP, ICO, WMF, EMF), read from and
// written to bytes, and the big-endian ones of PNG and zlib.
namespace ByteFields {

inline std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::int16_t i16(const unsigned char* p) { return std::int16_t(u16(p)); }
inline std::uint32_t u32(const unsigned char* p)
{
    // Each byte is widened before its shift: as a plain int, 0x80 << 24 would not fit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int32_t i32(const unsigned char* p) { return std::int32_t(u32(p)); }
inline std::uint32_t u32be(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

inline void put16(unsigned char* p, std::uint16_t value)
{
    p[0] = (unsigned char)(value);
    p[1] = (unsigned char)(value >> 8);
}
inline void put32(unsigned char* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(value >> 8 * i);
}
inline void put32be(unsigned char* p, std::uint32_t value)
{
    // The highest byte goes first: 0x01020304 is stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(value >> 8 * (3 - i));
}

inline void append16(std::vector<unsigned char>& out, std::uint16_t value)
{
    unsigned char bytes[2];
    put16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}
inline void append32(std::vector<unsigned char>& out, std::uint32_t value)
{
    unsigned char bytes[4];
    put32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

} // namespace ByteFields
