#pragma once

#include <QRectF>
#include <QtGlobal>

#include <cmath>

// The bounds that keep playing a hostile metafile short and small. A record beyond one of them
// is skipped; playback goes on with the next.
namespace MetaLimits {

// Points of one record, and of one path between its begin and end: four times what the most
// detailed drawings of the time recorded, 16 MiB of points at most.
inline constexpr qint64 MaxPoints = qint64(1) << 20;
// Characters of one text record: a page of text, many times what a line holds.
inline constexpr qint64 MaxTextChars = 1 << 16;
// Saved device contexts on the stack; a save beyond it is dropped.
inline constexpr int MaxSavedContexts = 1024;
// Pixels of one bitmap in a record (64 MiB decoded).
inline constexpr qint64 MaxBitmapPixels = qint64(1) << 24;
// Rectangles of one clipping region.
inline constexpr qint64 MaxRegionRects = 1 << 16;
// A pen is at most this wide, a font at most this high, in pixels of the destination: wider
// pens and higher fonts are drawn at this size.
inline constexpr double MaxPenWidthPx = 4096;
inline constexpr double MaxFontHeightPx = 2048;
// Coordinates of the destination beyond this are out of any picture: a shape reaching them
// is skipped, so the rasteriser never meets overflowing numbers.
inline constexpr double MaxCoordinatePx = 1 << 24;

// Whether a rectangle of destination pixels is finite and lies inside MaxCoordinatePx.
inline bool withinCoordinates(const QRectF& destRect)
{
    const double m = MaxCoordinatePx;
    return std::isfinite(destRect.left()) && std::isfinite(destRect.top()) && std::isfinite(destRect.right())
           && std::isfinite(destRect.bottom()) && destRect.left() > -m && destRect.top() > -m && destRect.right() < m
           && destRect.bottom() < m;
}

} // namespace MetaLimits
