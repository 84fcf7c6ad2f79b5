#include "thumbnailer/vectorblocksums.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VISTREL_VECTOR_BLOCK_SUMS 1
#include <immintrin.h>
#endif

namespace VectorBlockSums {

#ifdef VISTREL_VECTOR_BLOCK_SUMS

bool available()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
    return has;
}

namespace {

#define VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

constexpr int VectorBytes = 64;

// The processor's own prefetching stops at the pages of 4 KiB that a row of a large picture
// fills: reading this far ahead keeps the lookups fed from the cache.
constexpr int PrefetchBytes = 2048;

// psadbw sums groups of this many bytes.
constexpr int GroupPixels = 8;

// Column sums are 16 bits wide: 257 rows of 255 still fit.
constexpr int MaxRowsSummed = 65535 / 255;

struct Tables {
    __m512i channel[3][4];
};

VECTOR_TARGET inline Tables loaded(const ChannelTables& tables)
{
    Tables loaded;
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t q = 0; q < 4; ++q)
            loaded.channel[c][q] = _mm512_loadu_si512(tables[c].data() + q * VectorBytes);
    }
    return loaded;
}

// Up to 64 indices of a row from x on, the bytes past `columns` zero; the bytes PrefetchBytes on
// asked for.
VECTOR_TARGET inline __m512i indicesAt(const std::uint8_t* row, int x, int columns)
{
    // By address, as a prefetch past the picture's last row is harmless but a pointer there is not.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(row) + std::uintptr_t(x) + PrefetchBytes),
                 _MM_HINT_T0);
    const int left = columns - x;
    const __mmask64 present = left >= VectorBytes ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
    return _mm512_maskz_loadu_epi8(present, row + x);
}

VECTOR_TARGET inline __m512i lookUp(__m512i indices, __mmask64 upperHalf, const __m512i (&table)[4])
{
    // Each permute looks up 128 entries by the low seven bits of an index; its top bit chooses
    // between the two halves of the table.
    const __m512i lower = _mm512_permutex2var_epi8(table[0], indices, table[1]);
    const __m512i upper = _mm512_permutex2var_epi8(table[2], indices, table[3]);
    return _mm512_mask_blend_epi8(upperHalf, lower, upper);
}

// Adds to sums the partial sums of each channel (one run of `stride` values a channel, red first)
// that fall in each block, perBlock of them a block.
template <typename Partial>
void addAcrossBlocks(const Partial* partials, std::size_t stride, int perBlock, int outWidth, std::uint64_t* sums)
{
    for (std::size_t c = 0; c < 3; ++c) {
        const Partial* partial = partials + c * stride;
        for (int block = 0; block < outWidth; ++block) {
            std::uint64_t sum = 0;
            for (int i = 0; i < perBlock; ++i)
                sum += *partial++;
            sums[3 * std::size_t(block) + c] += sum;
        }
    }
}

// Blocks a whole number of groups wide: each row's colours summed a group at a time (psadbw),
// into one 64-bit sum per group and channel, then the groups of each block.
VECTOR_TARGET void addByGroups(const std::uint8_t* firstRow, std::ptrdiff_t rowBytes, int rows, int kx, int outWidth,
                               const Tables& tables, std::uint64_t* sums)
{
    const int columns = kx * outWidth;
    const std::size_t stride = (std::size_t(columns) + VectorBytes - 1) / VectorBytes * (VectorBytes / GroupPixels);
    std::vector<std::uint64_t> groupSums(3 * stride);
    const __m512i zero = _mm512_setzero_si512();
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = firstRow + y * rowBytes;
        for (int x = 0; x < columns; x += VectorBytes) {
            const __m512i indices = indicesAt(row, x, columns);
            const __mmask64 upperHalf = _mm512_movepi8_mask(indices);
            for (std::size_t c = 0; c < 3; ++c) {
                std::uint64_t* group = groupSums.data() + c * stride + std::size_t(x / GroupPixels);
                const __m512i colours = lookUp(indices, upperHalf, tables.channel[c]);
                _mm512_storeu_si512(group, _mm512_add_epi64(_mm512_loadu_si512(group), _mm512_sad_epu8(colours, zero)));
            }
        }
    }
    addAcrossBlocks(groupSums.data(), stride, kx / GroupPixels, outWidth, sums);
}

// Blocks of any other width: each channel summed down the columns of (up to 257) rows in 16
// bits, then across each block's columns.
VECTOR_TARGET void addByColumns(const std::uint8_t* firstRow, std::ptrdiff_t rowBytes, int rows, int kx, int outWidth,
                                const Tables& tables, std::uint64_t* sums)
{
    const int columns = kx * outWidth;
    const std::size_t stride = (std::size_t(columns) + VectorBytes - 1) / VectorBytes * VectorBytes;
    // Widening by unpacking interleaves the two halves of each 128-bit lane; indices put in this
    // order first come out as columns 0 to 31 in the low half and 32 to 63 in the high one.
    alignas(VectorBytes) std::uint8_t order[VectorBytes];
    for (int k = 0; k < VectorBytes; ++k) {
        const int lane = k / 16, j = k % 16;
        order[k] = std::uint8_t(j < 8 ? 8 * lane + j : 32 + 8 * lane + j - 8);
    }
    const __m512i unpackOrder = _mm512_load_si512(order);
    const __m512i zero = _mm512_setzero_si512();
    std::vector<std::uint16_t> columnSums(3 * stride);
    for (int done = 0; done < rows;) {
        const int summed = std::min(rows - done, MaxRowsSummed);
        std::fill(columnSums.begin(), columnSums.end(), 0);
        for (int y = done; y < done + summed; ++y) {
            const std::uint8_t* row = firstRow + y * rowBytes;
            for (int x = 0; x < columns; x += VectorBytes) {
                const __m512i indices
                    = _mm512_maskz_permutexvar_epi8(~__mmask64(0), unpackOrder, indicesAt(row, x, columns));
                const __mmask64 upperHalf = _mm512_movepi8_mask(indices);
                for (std::size_t c = 0; c < 3; ++c) {
                    std::uint16_t* column = columnSums.data() + c * stride + std::size_t(x);
                    const __m512i colours = lookUp(indices, upperHalf, tables.channel[c]);
                    const __m512i low = _mm512_unpacklo_epi8(colours, zero);
                    const __m512i high = _mm512_unpackhi_epi8(colours, zero);
                    _mm512_storeu_si512(column, _mm512_add_epi16(_mm512_loadu_si512(column), low));
                    _mm512_storeu_si512(column + 32, _mm512_add_epi16(_mm512_loadu_si512(column + 32), high));
                }
            }
        }
        addAcrossBlocks(columnSums.data(), stride, kx, outWidth, sums);
        done += summed;
    }
}

} // namespace

VECTOR_TARGET void add(const std::uint8_t* firstRow, std::ptrdiff_t rowBytes, int rows, int kx, int outWidth,
                       const ChannelTables& tables, std::uint64_t* sums)
{
    const Tables vectorTables = loaded(tables);
    if (kx % GroupPixels == 0)
        addByGroups(firstRow, rowBytes, rows, kx, outWidth, vectorTables, sums);
    else
        addByColumns(firstRow, rowBytes, rows, kx, outWidth, vectorTables, sums);
}

#else

bool available()
{
    return false;
}

void add(const std::uint8_t*, std::ptrdiff_t, int, int, int, const ChannelTables&, std::uint64_t*) {}

#endif

} // namespace VectorBlockSums
