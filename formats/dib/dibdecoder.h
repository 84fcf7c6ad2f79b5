#pragma once

#include "formats/dib/dibheader.h"

#include "raster/rasterimage.h"

#include <cstdint>
#include <vector>

class TStream;

// Decodes the pixels of a device-independent bitmap: 1, 4 and 8 bits through the colour table,
// 16 and 32 bits through their masks (each channel, of any width, scaled so that its largest
// value gives 255), 24 bits, RLE8 and RLE4, bottom-up or top-down rows. Serves BMP files, the
// images of ICO files (whose header gives twice the image's height) and the bitmap records of
// metafiles: a DIB in memory is decoded with DibHeader::read(), DibHeader::readPalette() and
// decodePixels(). Every bound is checked before the image is allocated.
namespace DibDecoder {

// What becomes of the fourth byte of 32-bit BI_RGB pixels. Where an alpha is taken and every
// pixel's alpha is 0, the image is opaque: Rgb32 with the pixels' colours (the fourth
// byte left empty by its writer, as browsers and image libraries read it).
enum class Alpha {
    Ignored, // Rgb32 for every DIB
    Kept,    // Argb32 with that byte as alpha for 32-bit BI_RGB, Rgb32 otherwise
    Masked,  // Argb32 through the header's alphaMask when it has one, Rgb32 otherwise
};

// The first rows rows of pixel data (available bytes at pixels) of a DIB with this header and
// colour table, as an image of header.width x rows. Indices beyond the colour table are black.
// A size beyond ImageLimits raises EOutOfResources; rows or RLE codes that end early raise
// EReadError "Stream-Lesefehler".
RasterImage decodePixels(const DibHeader::Header& header, const std::vector<Argb::Color>& palette, const unsigned char* pixels,
                    std::int64_t available, std::int64_t rows, Alpha alpha);

// The same for the pixel rows or RLE codes that follow in stream: rows are read in pieces
// rather than held whole, RLE codes whole (raising EOutOfResources beyond
// ImageLimits::MaxFileBytes).
RasterImage readPixels(const DibHeader::Header& header, const std::vector<Argb::Color>& palette, TStream& stream, std::int64_t rows,
                  Alpha alpha);

} // namespace DibDecoder
