#pragma once

#include "raster/argb.h"
#include "raster/rasterimage.h"

#include <span>

// Operations on an indexed picture (Indexed8, its palette the colour of each index) that keep
// every pixel's colour: building one from colours, moving entries with their indices, and
// finding entries and colours. The palette of an indexed picture here covers every index its
// pixels use (coverIndices()).
namespace PaletteImage {

// Pads the palette of an Indexed8 picture with opaque black up to the highest index its pixels
// use, the colour RasterImage::colorTable() gives such an index; a longer palette stays whole.
void coverIndices(RasterImage& indexed);

// The picture (Rgb32, Argb32, or Indexed8 by its entries' colours) with each pixel the index of
// its RGB value in palette plus offset (the first entry if several match); pixels whose alpha is
// below one half take index 0 when transparentAtZero. Every other pixel's colour must be in
// palette, at most 256 - offset entries; the palette is offset entries of opaque black, then
// palette made opaque. Raises as ImageLimits::allocate does.
RasterImage fromColors(const RasterImage& image, std::span<const Argb::Color> palette, int offset,
                       bool transparentAtZero);

// Swaps palette entries a and b and the indices of the pixels that use them.
void swapEntries(RasterImage& indexed, int a, int b);

// The first palette entry whose RGB value (alpha ignored) is rgb, or -1.
int firstEntry(const RasterImage& indexed, Argb::Color rgb);

// Whether some pixel uses an entry whose RGB value is rgb.
bool usesColor(const RasterImage& indexed, Argb::Color rgb);

// Whether some pixel has (or uses an entry of) an alpha below one half, or of less than 255.
enum class Alpha { BelowHalf, AnyBelowOpaque };
bool usesAlpha(const RasterImage& image, Alpha alpha);

// An opaque colour that is not among used: magenta when it is free, otherwise the first free one
// counting up from black. used holds at most 256 colours, so one is always free.
Argb::Color unusedColor(std::span<const Argb::Color> used);

} // namespace PaletteImage
