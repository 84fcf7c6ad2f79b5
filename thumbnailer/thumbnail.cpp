#include "thumbnailer/thumbnail.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Thumbnail {

namespace {

// Red, green and blue of a palette entry in one 64-bit word, 21 bits each, so that one addition
// per pixel sums all three: a block of up to MaxPackedPixels pixels cannot carry into the next.
constexpr int FieldBits = 21;
constexpr quint64 FieldMask = (quint64(1) << FieldBits) - 1;
constexpr qint64 MaxPackedPixels = qint64(FieldMask / 255);

// The average colour of each kx x ky block, the blocks that fit whole.
QImage averageBlocks(const QImage& indexed, int kx, int ky)
{
    const int outWidth = indexed.width() / kx;
    const int outHeight = indexed.height() / ky;
    const quint64 count = quint64(kx) * quint64(ky);
    const bool packed = qint64(count) <= MaxPackedPixels;
    std::array<quint64, 256> entries{};
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
        entries[size_t(i)] = quint64(qRed(table[i])) | quint64(qGreen(table[i])) << FieldBits
            | quint64(qBlue(table[i])) << (2 * FieldBits);
    }
    QImage out(outWidth, outHeight, QImage::Format_RGB32);
    // Packed sums per block, or (for blocks too large to pack) red, green and blue apart.
    std::vector<quint64> sums(size_t(outWidth) * (packed ? 1 : 3));
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = oy * ky; y < (oy + 1) * ky; ++y) {
            const uchar* row = indexed.constScanLine(y);
            for (int ox = 0; ox < outWidth; ++ox) {
                if (packed) {
                    quint64 sum = 0;
                    for (int i = 0; i < kx; ++i)
                        sum += entries[*row++];
                    sums[size_t(ox)] += sum;
                } else {
                    for (int i = 0; i < kx; ++i) {
                        const quint64 entry = entries[*row++];
                        sums[size_t(3 * ox)] += entry & FieldMask;
                        sums[size_t(3 * ox + 1)] += (entry >> FieldBits) & FieldMask;
                        sums[size_t(3 * ox + 2)] += entry >> (2 * FieldBits);
                    }
                }
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            quint64 r, g, b;
            if (packed) {
                const quint64 sum = sums[size_t(ox)];
                r = sum & FieldMask;
                g = (sum >> FieldBits) & FieldMask;
                b = sum >> (2 * FieldBits);
            } else {
                r = sums[size_t(3 * ox)];
                g = sums[size_t(3 * ox + 1)];
                b = sums[size_t(3 * ox + 2)];
            }
            line[ox] = qRgb(int((r + count / 2) / count), int((g + count / 2) / count), int((b + count / 2) / count));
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

QImage scaledDown(const QImage& image, int longestPx)
{
    if (image.format() != QImage::Format_Indexed8) {
        const QSize target = fittedSize(image.size(), longestPx);
        return target == image.size() ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage& indexed = image;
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
