#include "view/extendedprecision.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ExtendedPrecision {
namespace {

constexpr bool LongDoubleIsExtended = std::numeric_limits<long double>::digits == 64;

// An unsigned 128-bit integer, enough for a 31-bit side times a 53-bit significand shifted.
struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;

    static U128 mul(std::uint64_t a, std::uint64_t b)
    {
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
    }
    int bitLength() const { return hi ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(lo); }
    bool bit(int i) const { return i < 0 ? false : i >= 64 ? (hi >> (i - 64)) & 1 : (lo >> i) & 1; }
    bool anyBelow(int i) const  // any of bits 0 .. i-1 set
    {
        if (i <= 0)
            return false;
        if (i >= 64)
            return lo != 0 || (i > 64 && (hi & ((i >= 128) ? ~0ull : ((1ull << (i - 64)) - 1))) != 0);
        return (lo & ((1ull << i) - 1)) != 0;
    }
    U128 shr(int n) const
    {
        if (n <= 0)
            return *this;
        if (n >= 128)
            return {};
        if (n >= 64)
            return {0, hi >> (n - 64)};
        return {hi >> n, (lo >> n) | (hi << (64 - n))};
    }
    U128 shl(int n) const
    {
        if (n <= 0)
            return *this;
        if (n >= 128)
            return {};
        if (n >= 64)
            return {lo << (n - 64), 0};
        return {(hi << n) | (lo >> (64 - n)), lo << n};
    }
};

// The value p x 2^exponent rounded to 64 significant bits (to nearest, ties to even), then
// truncated toward zero. sticky tells that the exact value lies above p x 2^exponent.
qint64 roundThenTruncate(U128 p, int exponent, bool sticky)
{
    const int excess = p.bitLength() - 64;
    if (excess > 0) {
        const bool half = p.bit(excess - 1);
        const bool rest = p.anyBelow(excess - 1) || sticky;
        U128 kept = p.shr(excess);
        if (half && (rest || (kept.lo & 1))) {
            kept.lo += 1;
            if (kept.lo == 0)
                kept.hi += 1;
        }
        p = kept;
        exponent += excess;
    }
    if (exponent >= 0)
        return qint64(p.shl(exponent).lo);
    return qint64(p.shr(-exponent).lo);
}

// ratio = m x 2^e with an integer m of at most 53 bits.
void decompose(double ratio, std::uint64_t& m, int& e)
{
    int exponent = 0;
    const double fraction = std::frexp(ratio, &exponent);
    m = std::uint64_t(std::ldexp(fraction, 53));
    e = exponent - 53;
}

} // namespace

qint64 truncMulExact(int value, double ratio)
{
    std::uint64_t m = 0;
    int e = 0;
    decompose(ratio, m, e);
    return roundThenTruncate(U128::mul(std::uint64_t(value), m), e, false);
}

qint64 truncDivExact(int value, double ratio)
{
    std::uint64_t m = 0;
    int e = 0;
    decompose(ratio, m, e);
    // value / (m x 2^e) = (value x 2^s / m) x 2^(-e - s): long division to 66 significant bits
    // with a sticky remainder is enough to round to 64 correctly.
    const int s = 66 + 53 - (64 - std::countl_zero(std::uint64_t(value)));
    const U128 dividend = U128{0, std::uint64_t(value)}.shl(s);
    U128 quotient;
    U128 remainder;
    for (int i = dividend.bitLength() - 1; i >= 0; --i) {
        remainder = remainder.shl(1);
        remainder.lo |= dividend.bit(i) ? 1 : 0;
        quotient = quotient.shl(1);
        if (remainder.hi != 0 || remainder.lo >= m) {
            const std::uint64_t before = remainder.lo;
            remainder.lo -= m;
            if (remainder.lo > before)
                remainder.hi -= 1;
            quotient.lo |= 1;
        }
    }
    return roundThenTruncate(quotient, -e - s, remainder.hi != 0 || remainder.lo != 0);
}

qint64 truncMul(int value, double ratio)
{
    if constexpr (LongDoubleIsExtended)
        return qint64(static_cast<long double>(value) * static_cast<long double>(ratio));
    else
        return truncMulExact(value, ratio);
}

qint64 truncDiv(int value, double ratio)
{
    if constexpr (LongDoubleIsExtended)
        return qint64(static_cast<long double>(value) / static_cast<long double>(ratio));
    else
        return truncDivExact(value, ratio);
}

} // namespace ExtendedPrecision
