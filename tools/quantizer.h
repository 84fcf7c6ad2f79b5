#pragma once

#include <QImage>

// Colour reduction through libimagequant: an image of any number of colours becomes an indexed
// image of at most 256 (Format_Indexed8, its colour table opaque). Alpha is not kept.
// Raises EQuantizeFailed when the library refuses.
namespace Quantizer {

QImage toPalette(const QImage& image);

} // namespace Quantizer
