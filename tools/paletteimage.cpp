/*
 * Keeps the indices of a picture and its palette in step while entries are added, swapped or
 * looked up, and turns colour pixels into indices. Two helpers carry most of the pixel walks: one
 * marks which of the 256 possible indices occur, the other hands over each row as colours whatever
 * the layout. The questions about use count an entry only if some pixel has its index, whereas
 * firstEntry() searches the palette alone. No state is kept between calls; fromColors() builds a
 * new picture, while coverIndices() and swapEntries() change the one they are given.
 */
#include "tools/paletteimage.h"

#include "raster/imagecolors.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace PaletteImage {

namespace {

// Which palette entries some pixel uses.
std::array<bool, 256> usedEntries(const RasterImage& indexed)
{
    // One flag for each value a byte can hold, so an index beyond the end of the palette still has
    // its place here.
    std::array<bool, 256> used{};
    for (int y = 0; indexed.hasPixels() && y < indexed.height(); ++y) {
        const unsigned char* line = indexed.row(y);
        for (int x = 0; x < indexed.width(); ++x)
            used[line[x]] = true;
    }
    return used;
}

// Runs visit on each row of image as colours: the row itself in a 32-bit layout, an Indexed8
// row through the palette.
template <class Visit>
void forEachColorRow(const RasterImage& image, Visit visit)
{
    // Filled only for Indexed8. The one row buffer is used again for each row, so the pointer
    // visit receives holds that row's colours only until visit returns.
    std::vector<Argb::Color> colors;
    std::array<Argb::Color, 256> table{};
    if (image.layout() == PixelLayout::Indexed8) {
        colors.resize(std::size_t(image.width()));
        table = image.colorTable();
    }
    for (int y = 0; image.hasPixels() && y < image.height(); ++y) {
        if (image.layout() != PixelLayout::Indexed8) {
            visit(y, image.colors(y));
            continue;
        }
        std::transform(image.row(y), image.row(y) + image.width(), colors.begin(),
                       [&table](unsigned char index) { return table[index]; });
        visit(y, static_cast<const Argb::Color*>(colors.data()));
    }
}

} // namespace

void coverIndices(RasterImage& indexed)
{
    if (!indexed.hasPixels() || indexed.layout() != PixelLayout::Indexed8)
        return;
    const std::array<bool, 256> used = usedEntries(indexed);
    // The search runs from the back, and the distance left to rend() is the highest used index
    // plus one: for pixels with 0, 2 and 5 it is 6, so a palette of 4 entries gains two.
    const auto highest = std::find(used.rbegin(), used.rend(), true);
    const std::size_t needed = std::size_t(used.rend() - highest);
    if (indexed.palette.size() < needed)
        indexed.palette.resize(needed, Argb::rgb(0, 0, 0));
}

RasterImage fromColors(const RasterImage& image, std::span<const Argb::Color> palette, int offset,
                       bool transparentAtZero)
{
    std::unordered_map<Argb::Color, unsigned char> index;
    // Going from the last entry to the first lets the lowest index overwrite its duplicates: red,
    // blue, red with offset 1 leaves red at 1, not 3. The keys are opaque because the pixels are
    // looked up that way.
    for (std::size_t i = palette.size(); i-- > 0;)
        index[Argb::opaque(palette[i])] = static_cast<unsigned char>(i + std::size_t(offset));
    RasterImage indexed = ImageLimits::allocate(image.width(), image.height(), PixelLayout::Indexed8);
    forEachColorRow(image, [&](int y, const Argb::Color* in) {
        unsigned char* out = indexed.row(y);
        for (int x = 0; x < image.width(); ++x) {
            // Tested before the lookup, so the colour of a transparent pixel need not be in
            // palette. For any other pixel, at() throws std::out_of_range when the colour is
            // missing.
            if (transparentAtZero && ImageColors::transparentAlpha(in[x]))
                out[x] = 0;
            else
                out[x] = index.at(Argb::opaque(in[x]));
        }
    });
    // The leading entries put palette[i] at i + offset, the index the map gave it.
    indexed.palette.assign(std::size_t(offset), Argb::rgb(0, 0, 0));
    for (Argb::Color color : palette)
        indexed.palette.push_back(Argb::opaque(color));
    return indexed;
}

void swapEntries(RasterImage& indexed, int a, int b)
{
    if (a == b)
        return;
    // Both entries must exist in the palette before the call.
    std::swap(indexed.palette[std::size_t(a)], indexed.palette[std::size_t(b)]);
    for (int y = 0; y < indexed.height(); ++y) {
        unsigned char* line = indexed.row(y);
        for (int x = 0; x < indexed.width(); ++x) {
            // Both directions are decided in one pass. Changing a to b first and b to a afterwards
            // would turn the pixels just changed back and merge the two entries.
            if (line[x] == a)
                line[x] = static_cast<unsigned char>(b);
            else if (line[x] == b)
                line[x] = static_cast<unsigned char>(a);
        }
    }
}

int firstEntry(const RasterImage& indexed, Argb::Color rgb)
{
    const auto found = std::ranges::find_if(indexed.palette, [rgb](Argb::Color color) {
        return (color & Argb::RgbMask) == (rgb & Argb::RgbMask);
    });
    return found == indexed.palette.end() ? -1 : int(found - indexed.palette.begin());
}

bool usesColor(const RasterImage& indexed, Argb::Color rgb)
{
    const std::array<bool, 256> used = usedEntries(indexed);
    for (std::size_t i = 0; i < indexed.palette.size() && i < used.size(); ++i) {
        if (used[i] && (indexed.palette[i] & Argb::RgbMask) == (rgb & Argb::RgbMask))
            return true;
    }
    return false;
}

bool usesAlpha(const RasterImage& image, Alpha alpha)
{
    const auto counts = [alpha](Argb::Color color) {
        return alpha == Alpha::BelowHalf ? ImageColors::transparentAlpha(color) : Argb::alpha(color) < 255;
    };
    if (image.layout() == PixelLayout::Indexed8) {
        // Only the pixels of an entry that counts can use alpha: most palettes have none.
        if (std::ranges::none_of(image.palette, counts))
            return false;
        const std::array<bool, 256> used = usedEntries(image);
        for (std::size_t i = 0; i < image.palette.size() && i < used.size(); ++i) {
            if (used[i] && counts(image.palette[i]))
                return true;
        }
        return false;
    }
    // Only Argb32 pixels carry alpha of their own, so the pixels of an Rgb32 picture are not
    // looked at.
    if (image.layout() != PixelLayout::Argb32)
        return false;
    for (int y = 0; image.hasPixels() && y < image.height(); ++y) {
        if (std::any_of(image.colors(y), image.colors(y) + image.width(), counts))
            return true;
    }
    return false;
}

Argb::Color unusedColor(std::span<const Argb::Color> used)
{
    std::unordered_set<Argb::Color> taken;
    for (Argb::Color color : used)
        taken.insert(Argb::opaque(color));
    const Argb::Color magenta = Argb::rgb(255, 0, 255);
    if (!taken.contains(magenta))
        return magenta;
    // Counting starts at 0, so with magenta, 0 and 1 taken the answer is 2 made opaque.
    for (Argb::Color rgb = 0;; ++rgb) {
        if (!taken.contains(Argb::opaque(rgb)))
            return Argb::opaque(rgb);
    }
}

} // namespace PaletteImage
