#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// What vistrel-xyz-thumbnailer does between reading a file and writing its PNG, without a
// display: where the input is, how large the thumbnail is and how it is scaled down.
namespace Thumbnail {

// The local path of an input a file manager names: a file: URI (percent-encoded) or a path.
// An empty string for a URI of another scheme.
QString inputPath(const QString& argument);

// The size of the thumbnail of an image of this size: the longer side brought down to
// longestPx with the aspect kept (the other side rounded, at least 1), never enlarged.
QSize fittedSize(QSize image, int longestPx);

// The thumbnail of an image of fittedSize(). An indexed image (Format_Indexed8, as XYZ files are
// read) gives opaque Format_RGB32, every source pixel averaged into it (indexedthumbnail.h). Any
// other format is scaled smoothly by Qt, its alpha kept. An image no larger than longestPx comes
// back as it is, indexed ones in colours.
QImage scaledDown(const QImage& image, int longestPx);

} // namespace Thumbnail
