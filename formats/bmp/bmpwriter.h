#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

// Writing a BMP file with a 40-byte info header.
namespace BmpWriter {

// A BMP file of the image: 1 bit per pixel for a monochrome image of at most two palette
// colours, 8 bits with the palette when every pixel is a palette colour, else 24 bits.
// Empty for a null image.
QByteArray write(const QImage& image, const QList<QRgb>& palette, bool monochrome);

} // namespace BmpWriter
