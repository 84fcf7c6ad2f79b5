/*
 * Turns an XYZ file into packed palette indices and an exported layer into XYZ bytes. On export
 * save() calls encode(), where indexedPicture() settles what transparency does and passes the
 * layer to fromIndices() or fromColors(); the codec then writes their Indexed8 result. Pixel i
 * counts row by row from the top left and starts at byte i * bytesPerPixel(), so a layer's pixels
 * must hold width x height x bytesPerPixel() bytes. No state is kept between calls.
 */
#include "gimp/xyzgimpfile.h"

#include "base/filereplacement.h"
#include "base/filestream.h"
#include "base/memorystream.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzformat.h"
#include "gimp/gimpfaults.h"
#include "raster/imagecolors.h"
#include "raster/imagelimits.h"

#include <cstring>
#include <unordered_map>

namespace XYZGimpFile {

namespace {

constexpr std::size_t PaletteEntries = XYZFormat::PaletteEntries;

// 1 or 2 bytes for an indexed layer, 3 or 4 for a colour one.
std::size_t bytesPerPixel(const Layer& layer)
{
    return (layer.indexed ? 1 : 3) + (layer.alpha ? 1 : 0);
}

// The alpha of pixel i of the layer (255 without an alpha channel).
unsigned char alphaAt(const Layer& layer, std::size_t i)
{
    // Alpha is the last byte of its pixel: for pixel 2 at 4 bytes each, (2 + 1) * 4 - 1 = byte 11.
    return layer.alpha ? layer.pixels[(i + 1) * bytesPerPixel(layer) - 1] : 255;
}

// The threshold used here has to agree with the 128 in indexedPicture(), whose test decides
// whether index 0 is set aside at all.
bool transparentAt(const Layer& layer, std::size_t i)
{
    return ImageColors::transparentAlpha(Argb::rgba(0, 0, 0, alphaAt(layer, i)));
}

// Whether some pixel's alpha is below alpha.
bool anyAlphaBelow(const Layer& layer, unsigned char alpha)
{
    // Widened before multiplying, so that the product is not computed in int.
    const std::size_t count = std::size_t(layer.width) * std::size_t(layer.height);
    for (std::size_t i = 0; layer.alpha && i < count; ++i) {
        if (alphaAt(layer, i) < alpha)
            return true;
    }
    return false;
}

using ColourIndices = std::unordered_map<Argb::Color, unsigned char>;

// An opaque colour that is not among used: magenta when it is free, otherwise the first free
// one counting up from black. used holds at most 255 colours, so one is always free.
Argb::Color unusedColor(const ColourIndices& used)
{
    const Argb::Color magenta = Argb::rgb(255, 0, 255);
    if (!used.contains(magenta))
        return magenta;
    for (Argb::Color c = Argb::rgb(0, 0, 0);; ++c) {
        if (!used.contains(c))
            return c;
    }
}

RasterImage fromIndices(const Layer& layer, bool transparentAtZero)
{
    RasterImage indexed = ImageLimits::allocate(layer.width, layer.height, PixelLayout::Indexed8);
    // Takes whole triples only: a map of 7 bytes gives 2 entries, and the odd byte is left out.
    for (std::size_t i = 0; i + 2 < layer.colormap.size() && indexed.palette.size() < PaletteEntries; i += 3)
        indexed.palette.push_back(Argb::rgb(layer.colormap[i], layer.colormap[i + 1], layer.colormap[i + 2]));
    const std::size_t step = bytesPerPixel(layer);
    for (int y = 0; y < layer.height; ++y) {
        unsigned char* line = indexed.row(y);
        for (int x = 0; x < layer.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(layer.width) + std::size_t(x);
            line[x] = transparentAtZero && transparentAt(layer, i) ? 0 : layer.pixels[i * step];
        }
    }
    return indexed;
}

RasterImage fromColors(const Layer& layer, bool transparentAtZero)
{
    RasterImage indexed = ImageLimits::allocate(layer.width, layer.height, PixelLayout::Indexed8);
    ColourIndices entries;
    // Holds entry 0 with a placeholder, so that the first opaque colour gets index 1. Its real
    // colour can be chosen only once every used colour is known.
    indexed.palette.assign(transparentAtZero ? 1 : 0, 0);
    const std::size_t step = bytesPerPixel(layer);
    for (int y = 0; y < layer.height; ++y) {
        unsigned char* line = indexed.row(y);
        for (int x = 0; x < layer.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(layer.width) + std::size_t(x);
            if (transparentAtZero && transparentAt(layer, i)) {
                line[x] = 0;
                continue;
            }
            const unsigned char* p = layer.pixels.data() + i * step;
            // Alpha is dropped here, so pixels of one colour with alpha 200 and 255 share an
            // entry.
            const Argb::Color color = Argb::rgb(p[0], p[1], p[2]);
            auto entry = entries.find(color);
            if (entry == entries.end()) {
                // Checked before adding, which keeps the new index at 255 or below and the cast
                // lossless. The 257th colour raises, or the 256th when entry 0 is held back.
                if (indexed.palette.size() == PaletteEntries)
                    raiseFault(transparentAtZero ? GimpFault::TooManyColorsWithAlpha : GimpFault::TooManyColors);
                entry = entries.emplace(color, static_cast<unsigned char>(indexed.palette.size())).first;
                indexed.palette.push_back(color);
            }
            line[x] = entry->second;
        }
    }
    // entries holds at most 255 colours here, as one of the 256 slots was held back; unusedColor()
    // relies on that.
    if (transparentAtZero)
        indexed.palette[0] = unusedColor(entries);
    return indexed;
}

} // namespace

Opened open(const std::filesystem::path& fileName)
{
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    const RasterImage picture = XyzCodec.read(file, CodecForm::Stored);
    if (!picture.hasPixels())
        raiseFault(GimpFault::NoPixels);
    Opened opened;
    opened.width = picture.width();
    opened.height = picture.height();
    for (const Argb::Color color : picture.palette) {
        opened.colormap.push_back(static_cast<unsigned char>(Argb::red(color)));
        opened.colormap.push_back(static_cast<unsigned char>(Argb::green(color)));
        opened.colormap.push_back(static_cast<unsigned char>(Argb::blue(color)));
    }
    opened.indices.resize(std::size_t(opened.width) * std::size_t(opened.height));
    // Copied row by row, so that nothing is assumed about the spacing of the picture's rows.
    for (int y = 0; y < opened.height; ++y)
        std::memcpy(opened.indices.data() + std::size_t(y) * std::size_t(opened.width), picture.row(y),
                    std::size_t(opened.width));
    return opened;
}

RasterImage indexedPicture(const Layer& layer, Transparency transparency)
{
    if (transparency == Transparency::Refuse && anyAlphaBelow(layer, 255))
        raiseFault(GimpFault::TransparentPixels);
    // Index 0 is given up only when a pixel needs it: a layer whose lowest alpha is 128 may still
    // use 256 colours, one with a single alpha of 127 only 255.
    const bool transparentAtZero = transparency == Transparency::IndexZero && anyAlphaBelow(layer, 128);
    return layer.indexed ? fromIndices(layer, transparentAtZero) : fromColors(layer, transparentAtZero);
}

std::vector<unsigned char> encode(const Layer& layer, const Settings& settings)
{
    const RasterImage picture = indexedPicture(layer, settings.transparency);
    TMemoryStream file;
    XyzCodec.write(file, picture, {settings.zlibLevel});
    return file.takeBytes();
}

void save(const std::filesystem::path& fileName, const Layer& layer, const Settings& settings)
{
    // Encoding comes first, so a layer that is refused raises before the replacement of the file
    // is begun. commit() comes last, after the whole content has been written.
    const std::vector<unsigned char> bytes = encode(layer, settings);
    FileReplacement file(fileName);
    file.stream().writeBuffer(bytes.data(), std::int64_t(bytes.size()));
    file.commit();
}

} // namespace XYZGimpFile
