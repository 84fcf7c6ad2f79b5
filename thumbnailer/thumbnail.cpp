#include "thumbnailer/thumbnail.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Thumbnail {

namespace {

// The average colour of each kx x ky block, the blocks that fit whole.
QImage averageBlocks(const QImage& indexed, int kx, int ky)
{
    const int outWidth = indexed.width() / kx;
    const int outHeight = indexed.height() / ky;
    std::array<quint32, 256> red{}, green{}, blue{};
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
        red[size_t(i)] = quint32(qRed(table[i]));
        green[size_t(i)] = quint32(qGreen(table[i]));
        blue[size_t(i)] = quint32(qBlue(table[i]));
    }
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    std::vector<quint32> sums(size_t(outWidth) * 3);
    const quint32 count = quint32(kx) * quint32(ky);
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = oy * ky; y < (oy + 1) * ky; ++y) {
            const uchar* row = indexed.constScanLine(y);
            quint32* sum = sums.data();
            for (int ox = 0; ox < outWidth; ++ox, sum += 3) {
                quint32 r = 0, g = 0, b = 0;
                for (int i = 0; i < kx; ++i) {
                    const uchar index = *row++;
                    r += red[index];
                    g += green[index];
                    b += blue[index];
                }
                sum[0] += r;
                sum[1] += g;
                sum[2] += b;
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            const quint32* sum = sums.data() + 3 * ox;
            line[ox] = qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                            int((sum[2] + count / 2) / count));
        }
    }
    return out;
}

} // namespace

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
    const int longest = std::max(image.width(), image.height());
    if (longest <= longestPx || image.isEmpty())
        return image;
    const double scale = double(longestPx) / longest;
    return QSize(std::max(1, int(std::lround(image.width() * scale))),
                 std::max(1, int(std::lround(image.height() * scale))));
}

QImage scaledDown(const QImage& indexed, int longestPx)
{
    const QSize target = fittedSize(indexed.size(), longestPx);
    if (target == indexed.size())
        return indexed.convertToFormat(QImage::Format_RGB32);
    // Blocks no larger than the part of the image each thumbnail pixel stands for.
    const int kx = std::max(1, indexed.width() / target.width());
    const int ky = std::max(1, indexed.height() / target.height());
    const QImage blocks = kx > 1 || ky > 1 ? averageBlocks(indexed, kx, ky)
                                           : indexed.convertToFormat(QImage::Format_RGB32);
    if (blocks.size() == target)
        return blocks;
    return blocks.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace Thumbnail
