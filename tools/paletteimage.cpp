#include "tools/paletteimage.h"

#include "imaging/imagelimits.h"
#include "pixels/imagecolors.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace PaletteImage {

namespace {

// Which entries of the colour table some pixel uses.
std::array<bool, 256> usedEntries(const QImage& indexed)
{
    std::array<bool, 256> used{};
    const int width = indexed.width();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < width; ++x)
            used[line[x]] = true;
    }
    return used;
}

} // namespace

QImage fromColors(const QImage& source, const QList<QRgb>& palette, int offset, bool transparentAtZero)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<QRgb, uchar> index;
    for (qsizetype i = palette.size() - 1; i >= 0; --i)
        index[palette[i] | ~RGB_MASK] = uchar(i + offset);
    QImage indexed = ImageLimits::allocate(argb.width(), argb.height(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            if (transparentAtZero && ImageColors::transparentAlpha(in[x]))
                out[x] = 0;
            else
                out[x] = index.at(in[x] | ~RGB_MASK);
        }
    }
    QList<QRgb> table(offset, qRgb(0, 0, 0));
    for (QRgb color : palette)
        table.append(color | ~RGB_MASK);
    indexed.setColorTable(table);
    return indexed;
}

void swapEntries(QImage& indexed, int a, int b)
{
    if (a == b)
        return;
    QList<QRgb> table = indexed.colorTable();
    std::swap(table[a], table[b]);
    indexed.setColorTable(table);
    for (int y = 0; y < indexed.height(); ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (line[x] == a)
                line[x] = uchar(b);
            else if (line[x] == b)
                line[x] = uchar(a);
        }
    }
}

int firstEntry(const QImage& indexed, QRgb rgb)
{
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if ((table[i] & RGB_MASK) == (rgb & RGB_MASK))
            return int(i);
    }
    return -1;
}

bool usesColor(const QImage& indexed, QRgb rgb)
{
    const std::array<bool, 256> used = usedEntries(indexed);
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (used[i] && (table[i] & RGB_MASK) == (rgb & RGB_MASK))
            return true;
    }
    return false;
}

bool usesAlpha(const QImage& image, Alpha alpha)
{
    const auto counts = [alpha](QRgb color) {
        return alpha == Alpha::BelowHalf ? ImageColors::transparentAlpha(color) : qAlpha(color) < 255;
    };
    if (image.format() == QImage::Format_Indexed8) {
        const QList<QRgb> table = image.colorTable();
        // Only the pixels of an entry that counts can use alpha: most palettes have none.
        if (std::none_of(table.begin(), table.end(), counts))
            return false;
        const std::array<bool, 256> used = usedEntries(image);
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (used[i] && counts(table[i]))
                return true;
        }
        return false;
    }
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (counts(row[x]))
                return true;
        }
    }
    return false;
}

QRgb unusedColor(const QList<QRgb>& used)
{
    std::unordered_set<QRgb> taken;
    for (QRgb color : used)
        taken.insert(color | ~RGB_MASK);
    const QRgb magenta = qRgb(255, 0, 255);
    if (!taken.count(magenta))
        return magenta;
    for (QRgb rgb = 0;; ++rgb) {
        if (!taken.count(rgb | ~RGB_MASK))
            return rgb | ~RGB_MASK;
    }
}

} // namespace PaletteImage
