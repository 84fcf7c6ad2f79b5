#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include <optional>

// Counting the colours of an image: the one place that lists which RGB values a picture uses.
namespace ImageColors {

// Which pixels count.
enum class Pixels {
    All,    // every pixel, its alpha ignored
    Opaque, // only pixels whose alpha is at least one half (128 or more)
};

// The distinct RGB values (alpha set to 0xFF) of image (Format_RGB32 or Format_ARGB32; other
// formats are converted first) in the order they first occur, rows top to bottom, or nothing
// when there are more than limit of them.
std::optional<QList<QRgb>> firstSeen(const QImage& image, qsizetype limit, Pixels pixels = Pixels::All);

// Whether a pixel of alpha counts as transparent for a format that has no alpha: below one half.
inline bool transparentAlpha(QRgb color) { return qAlpha(color) < 128; }

// Makes a Format_ARGB32 image opaque in place, each pixel keeping its colour channels, and
// Format_RGB32; any other image is left as it is.
void makeOpaque(QImage& image);

} // namespace ImageColors
