#include "app/positioning.h"

namespace Positioning {

// Unsigned arithmetic wraps by definition, and since C++20 converting the result back to a
// signed type keeps the two's-complement bits.
std::int32_t add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t subtract(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t half(std::int32_t sizePx)
{
    return sizePx / 2;
}

std::int32_t dragOffset(std::int32_t pictureCornerPx, std::int32_t pointerPx, std::int32_t anchorPx,
                        std::int32_t backgroundCornerPx)
{
    return subtract(subtract(add(pictureCornerPx, pointerPx), anchorPx), backgroundCornerPx);
}

std::int32_t snapped(std::int32_t offsetPx, std::int32_t backgroundSizePx, std::int32_t pictureSizePx)
{
    // The bands are compared in 64 bits, so they stay whole near the limits.
    const auto within = [](std::int64_t value, std::int64_t edge) {
        return edge - SnapDistancePx < value && value < edge + SnapDistancePx;
    };
    if (within(offsetPx, 0))
        return 0;
    const std::int32_t farPx = subtract(backgroundSizePx, pictureSizePx);
    if (within(offsetPx, farPx))
        return farPx;
    return offsetPx;
}

std::int32_t centreOf(std::int32_t offsetPx, std::int32_t pictureSizePx)
{
    return add(offsetPx, half(pictureSizePx));
}

std::int32_t cornerFor(std::int32_t centrePx, std::int32_t backgroundCornerPx, std::int32_t pictureSizePx)
{
    return subtract(add(centrePx, backgroundCornerPx), half(pictureSizePx));
}

} // namespace Positioning
