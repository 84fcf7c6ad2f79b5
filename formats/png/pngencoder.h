#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// PNG files of QImages as the converter and the thumbnailer write them (pngwriter.h): an indexed
// image as a palette image of its colour table, any other as RGB, or RGBA where it has an alpha
// channel.
namespace PngEncoder {

// The PNG file of image (not null); nothing when libpng refuses it.
std::optional<QByteArray> encode(const QImage& image);

} // namespace PngEncoder
