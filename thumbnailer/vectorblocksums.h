#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The colour sums of blocks of palette pixels on the processor's vector units: 64 indices looked
// up at once in each channel's table of 256 bytes (AVX-512 VBMI), summed eight pixels at a time
// where the blocks are a multiple of eight wide, down the columns of the rows otherwise, then
// across each block. The same sums as adding pixel by pixel, where the processor has those
// instructions (x86-64 only; elsewhere available() is false).
namespace VectorBlockSums {

// Red, green and blue of each palette entry, one table of 256 bytes per channel.
using ChannelTables = std::array<std::array<std::uint8_t, 256>, 3>;

// Whether this processor (and system) runs add().
bool available();

// Adds to sums, for each of outWidth blocks of kx columns from the left, the red, green and blue
// (sums[3 * block], [3 * block + 1], [3 * block + 2]) of the pixels of `rows` rows from
// firstRow, rowBytes apart. Reads only the first kx * outWidth bytes of each row. Only where
// available().
void add(const std::uint8_t* firstRow, std::ptrdiff_t rowBytes, int rows, int kx, int outWidth,
         const ChannelTables& tables, std::uint64_t* sums);

} // namespace VectorBlockSums
