#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

class QPainter;

// Drawing helpers shared by the raster image kinds.
namespace RasterDraw {

// Draws source scaled to target by dropping or repeating whole rows and columns (nearest
// neighbour), never averaging.
void drawNearest(QPainter& painter, const QRect& target, const QImage& source);

// A copy of an RGB image in Format_ARGB32 in which every pixel of colour key (alpha ignored)
// is fully transparent and every other pixel opaque.
QImage withColorKey(const QImage& source, QRgb key);

} // namespace RasterDraw
