#include "thumbnailer/thumbnail.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace Thumbnail {

namespace {

// Red, green and blue of a palette entry in one 64-bit word, 21 bits each, so that one addition
// per pixel sums all three: a block of up to MaxPackedPixels pixels cannot carry into the next.
constexpr int FieldBits = 21;
constexpr quint64 FieldMask = (quint64(1) << FieldBits) - 1;
constexpr qint64 MaxPackedPixels = qint64(FieldMask / 255);

using Entries = std::array<quint64, 256>;

// The packed entries of every pair of indices, the first in the low byte: one lookup adds two
// pixels. Worth its 512 KiB only for large images.
using PairEntries = std::vector<quint64>;

PairEntries pairEntries(const Entries& entries)
{
    PairEntries pairs(size_t(256) * 256);
    for (size_t second = 0; second < 256; ++second) {
        quint64* row = pairs.data() + second * 256;
        for (size_t first = 0; first < 256; ++first)
            row[first] = entries[first] + entries[second];
    }
    return pairs;
}

inline size_t pairAt(const uchar* pixels)
{
    return size_t(pixels[0]) | size_t(pixels[1]) << 8;
}

// The sum of kx palette entries, packed: four running sums, so that the additions of one do not
// wait for those of another, two pixels a lookup when pairs are given.
quint64 packedSum(const uchar* row, int kx, const Entries& entries, const PairEntries& pairs)
{
    quint64 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    if (!pairs.empty()) {
        const quint64* pair = pairs.data();
        for (; i + 8 <= kx; i += 8) {
            s0 += pair[pairAt(row + i)];
            s1 += pair[pairAt(row + i + 2)];
            s2 += pair[pairAt(row + i + 4)];
            s3 += pair[pairAt(row + i + 6)];
        }
        for (; i + 2 <= kx; i += 2)
            s0 += pair[pairAt(row + i)];
    }
    for (; i + 4 <= kx; i += 4) {
        s0 += entries[row[i]];
        s1 += entries[row[i + 1]];
        s2 += entries[row[i + 2]];
        s3 += entries[row[i + 3]];
    }
    for (; i < kx; ++i)
        s0 += entries[row[i]];
    return s0 + s1 + s2 + s3;
}

// The blocks of averageBlocks() whose rows run from oyBegin to oyEnd, into outWidth pixels a row
// of out, the start of the first row, lineBytes apart (threads share no QImage call that writes).
void averageBlockRows(const QImage& indexed, int kx, int ky, const Entries& entries, const PairEntries& pairs,
                      uchar* out, qsizetype lineBytes, int outWidth, int oyBegin, int oyEnd)
{
    const quint64 count = quint64(kx) * quint64(ky);
    const bool packed = qint64(count) <= MaxPackedPixels;
    // Packed sums per block, or (for blocks too large to pack) red, green and blue apart.
    std::vector<quint64> sums(size_t(outWidth) * (packed ? 1 : 3));
    for (int oy = oyBegin; oy < oyEnd; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = oy * ky; y < (oy + 1) * ky; ++y) {
            const uchar* row = indexed.constScanLine(y);
            for (int ox = 0; ox < outWidth; ++ox, row += kx) {
                if (packed) {
                    sums[size_t(ox)] += packedSum(row, kx, entries, pairs);
                    continue;
                }
                for (int i = 0; i < kx; ++i) {
                    const quint64 entry = entries[row[i]];
                    sums[size_t(3 * ox)] += entry & FieldMask;
                    sums[size_t(3 * ox + 1)] += (entry >> FieldBits) & FieldMask;
                    sums[size_t(3 * ox + 2)] += entry >> (2 * FieldBits);
                }
            }
        }
        QRgb* line = reinterpret_cast<QRgb*>(out + oy * lineBytes);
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
}

// From this many pixels on, a second thread and the pair lookups pay for themselves.
constexpr qint64 LargePixels = qint64(1) << 20;

// The average colour of each kx x ky block, the blocks that fit whole; a large image in two
// halves at once.
QImage averageBlocks(const QImage& indexed, int kx, int ky)
{
    Entries entries{};
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i) {
        entries[size_t(i)] = quint64(qRed(table[i])) | quint64(qGreen(table[i])) << FieldBits
            | quint64(qBlue(table[i])) << (2 * FieldBits);
    }
    QImage out(indexed.width() / kx, indexed.height() / ky, QImage::Format_RGB32);
    const int outHeight = out.height();
    uchar* const bits = out.bits();
    const bool large = qint64(indexed.width()) * indexed.height() >= LargePixels;
    const PairEntries pairs = large && kx > 1 ? pairEntries(entries) : PairEntries();
    const auto rows = [&](int begin, int end) {
        averageBlockRows(indexed, kx, ky, entries, pairs, bits, out.bytesPerLine(), out.width(), begin, end);
    };
    if (!large || outHeight < 2) {
        rows(0, outHeight);
        return out;
    }
    // The two halves write rows of their own.
    const int half = outHeight / 2;
    std::thread lower(rows, half, outHeight);
    rows(0, half);
    lower.join();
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
