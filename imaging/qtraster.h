#pragma once

#include "raster/rasterimage.h"

#include <QImage>

#include <cstdint>

// The core's pictures as Qt's images, for the window's image kinds and the Qt plugin.
namespace QtRaster {

// The format of a layout: Format_Indexed8, Format_RGB32 or Format_ARGB32.
QImage::Format formatOf(PixelLayout layout);

// A QImage over the picture's pixels, which it takes over without a copy (the picture keeps its
// size and the rest): an Indexed8 picture's colour table is its palette, padded with opaque black
// to cover every index the pixels use. A null image for a picture without pixels.
QImage toQImage(RasterImage&& image);

// A copy of image as a picture of the core: Format_Indexed8 with its colour table as palette,
// Format_RGB32, Format_ARGB32, and any other format in one of the last two by whether it has an
// alpha channel (transparency Alpha). Raises as ImageLimits::allocate does.
RasterImage fromQImage(const QImage& image);

// The picture of image for reading it only (writing it in a format): its own pixels borrowed
// where its format is one of the three and its rows are aligned to 4 bytes (image must then
// outlive the picture), a copy as fromQImage() gives otherwise.
RasterImage view(const QImage& image);

// A new QImage of width x height pixels (above 0 each) in format, contents undefined, within
// ImageLimits: for the Qt code that draws. Raises EOutOfResources beyond the bounds or when the
// memory cannot be had.
QImage allocate(std::int64_t width, std::int64_t height, QImage::Format format);

} // namespace QtRaster
