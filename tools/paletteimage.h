#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

// Operations on an indexed image (Format_Indexed8, its colour table the palette) that keep
// every pixel's colour: building one from colours, moving entries with their indices, and
// finding entries and colours.
namespace PaletteImage {

// The image with each pixel the index of its RGB value in palette plus offset (the first
// entry if several match); pixels whose alpha is below one half take index 0 when
// transparentAtZero. Every other pixel's colour must be in palette, at most 256 - offset
// entries; the colour table is palette behind offset entries of black.
QImage fromColors(const QImage& argb, const QList<QRgb>& palette, int offset, bool transparentAtZero);

// Swaps colour table entries a and b and the indices of the pixels that use them.
void swapEntries(QImage& indexed, int a, int b);

// The first entry of the colour table whose RGB value (alpha ignored) is rgb, or -1.
int firstEntry(const QImage& indexed, QRgb rgb);

// Whether some pixel uses an entry whose RGB value is rgb.
bool usesColor(const QImage& indexed, QRgb rgb);

// Whether some pixel uses an entry whose alpha is below one half, or of less than 255 when any.
enum class Alpha { BelowHalf, AnyBelowOpaque };
bool usesAlpha(const QImage& image, Alpha alpha);

// An opaque colour that is not among used: magenta when it is free, otherwise the first free one
// counting up from black. used holds at most 256 colours, so one is always free.
QRgb unusedColor(const QList<QRgb>& used);

} // namespace PaletteImage
