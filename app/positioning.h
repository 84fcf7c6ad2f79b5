#pragma once

#include <cstdint>

// The arithmetic of placing the picture, on plain values: where a drag puts the picture, how it
// snaps to the edges of the screen area, and how its centre (the screen position the edits show)
// and its top-left corner follow from each other. One axis at a time; x and y work alike.
//
// Positions are signed 32-bit pixels with no range limit of their own. Every sum and difference
// wraps around in two's complement, so values near the limits give defined results.
namespace Positioning {

// An edge pulls the picture flush when it comes closer than this.
inline constexpr std::int32_t SnapDistancePx = 10;

std::int32_t add(std::int32_t a, std::int32_t b);
std::int32_t subtract(std::int32_t a, std::int32_t b);

// Half a width or height, truncated toward zero (105 gives 52).
std::int32_t half(std::int32_t sizePx);

// Where the picture's corner must lie, relative to the background's, for the point grabbed at
// anchorPx (view coordinates at the press) to stay under the pointer at pointerPx (view
// coordinates now). pictureCornerPx and backgroundCornerPx are in the panel's coordinates.
std::int32_t dragOffset(std::int32_t pictureCornerPx, std::int32_t pointerPx, std::int32_t anchorPx,
                        std::int32_t backgroundCornerPx);

// The offset pulled flush against an edge of the background: to 0 when it lies within the open
// band around the near edge, else to the far offset (backgroundSizePx - pictureSizePx) when
// within the band around that. The near edge is tested first and wins where the bands overlap.
std::int32_t snapped(std::int32_t offsetPx, std::int32_t backgroundSizePx, std::int32_t pictureSizePx);

// The screen position of a picture whose corner lies offsetPx from the background's.
std::int32_t centreOf(std::int32_t offsetPx, std::int32_t pictureSizePx);

// The corner, in the panel's coordinates, that puts the picture's centre at centrePx from the
// background's corner.
std::int32_t cornerFor(std::int32_t centrePx, std::int32_t backgroundCornerPx, std::int32_t pictureSizePx);

} // namespace Positioning
