#include "thumbnailer/thumbnail.h"

#include "thumbnailer/indexedthumbnail.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>

namespace Thumbnail {

QString inputPath(const QString& argument)
{
    if (argument.startsWith(QLatin1Char('/')))
        return argument;
    const QUrl url(argument);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return argument;
    return {};
}

QSize fittedSize(QSize image, int longestPx)
{
    const IndexedThumbnail::Sides sides = IndexedThumbnail::fittedSides({image.width(), image.height()}, longestPx);
    return QSize(sides.width, sides.height);
}

QImage scaledDown(const QImage& image, int longestPx)
{
    if (image.format() != QImage::Format_Indexed8) {
        const QSize target = fittedSize(image.size(), longestPx);
        return target == image.size() ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    std::array<std::uint32_t, 256> palette{};
    const QList<QRgb> table = image.colorTable();
    std::copy_n(table.constBegin(), std::min<qsizetype>(table.size(), 256), palette.begin());
    const IndexedThumbnail::Rgb32 thumbnail = IndexedThumbnail::scaledDown(
        {image.constBits(), image.bytesPerLine(), {image.width(), image.height()}}, palette, longestPx);
    QImage out(thumbnail.sides.width, thumbnail.sides.height, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        std::copy_n(thumbnail.pixels.data() + qsizetype(y) * out.width(), out.width(), reinterpret_cast<QRgb*>(out.scanLine(y)));
    return out;
}

} // namespace Thumbnail
