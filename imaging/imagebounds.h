#pragma once

#include <cstdint>

// The bounds of imagelimits.h as plain numbers, for code that runs without Qt: the reasons for
// them are given there.
namespace ImageBounds {

inline constexpr std::int64_t MaxPixels = std::int64_t(1) << 27;
inline constexpr std::int64_t MaxSidePx = (std::int64_t(1) << 24) - 1;
inline constexpr std::int64_t MaxFileBytes = std::int64_t(1) << 29;

// Whether an image of width x height pixels may be allocated: both sides from 0 to MaxSidePx
// and width x height pixels at most MaxPixels.
constexpr bool fits(std::int64_t width, std::int64_t height)
{
    return width >= 0 && width <= MaxSidePx && height >= 0 && height <= MaxSidePx
        && (width == 0 || height <= MaxPixels / width);
}

} // namespace ImageBounds
