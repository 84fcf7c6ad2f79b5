#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// PNG files as the converter and the thumbnailer write them, through libpng: an indexed image as
// a palette image (its colour table as PLTE, padded with black up to the highest index used;
// the entries that are not opaque in tRNS; 1, 2, 4 or 8 bits a pixel as the table's size
// allows), any other as RGB, or RGBA where it has an alpha channel. The image data goes into one
// IDAT chunk of up to 1 MiB (larger files get chunks of that size), at zlib's level 6 (level 9
// takes several times as long on sprite sheets for a few bytes) with the filters libpng chooses
// (none for a palette); no chunk the picture does not need (no pHYs, gAMA or text).
namespace PngEncoder {

// The PNG file of image (not null); nothing when libpng refuses it.
std::optional<QByteArray> encode(const QImage& image);

} // namespace PngEncoder
