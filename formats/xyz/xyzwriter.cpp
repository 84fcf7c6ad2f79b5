/*
 * Writes pictures as XYZ files, the raw header first and then one zlib stream of palette and
 * indices. Both ways of writing check the picture before the first byte goes out, write the
 * header, set the body writer on the same destination, feed it the palette and the rows from the
 * top, and finish it. write() maps colours through filePalette(), while writeIndexed() passes
 * indices on unchanged.
 */
#include "formats/xyz/xyzwriter.h"

#include "base/stream.h"
#include "formats/xyz/xyzbodywriter.h"
#include "formats/xyz/xyzerrors.h"
#include "formats/xyz/xyzformat.h"
#include "raster/bytefields.h"
#include "raster/imagecolors.h"
#include "raster/palettemapper.h"

#include <algorithm>
#include <memory>

namespace XYZWriter {

namespace {

using XYZFormat::PaletteEntries;

std::vector<Argb::Color> palette332()
{
    std::vector<Argb::Color> entries;
    // Three bits of red, three of green and two of blue, each scaled to 0 to 255: i = 100 has the
    // fields 3, 1 and 0 and gives (109, 36, 0).
    for (int i = 0; i < PaletteEntries; ++i)
        entries.push_back(Argb::rgb(((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    return entries;
}

void writeChecked(TStream& destination, const void* bytes, std::int64_t count)
{
    if (destination.write(bytes, count) != count)
        raiseFault(XYZFault::Write);
}

// Raises EXYZWriteError unless the header can hold the picture's size.
void checkSize(const RasterImage& image)
{
    if (image.width() > XYZFormat::MaxSide || image.height() > XYZFormat::MaxSide)
        raiseFault(XYZFault::SideTooLong, {image.width(), image.height()});
    // A negative side passes the test above, and the 16-bit cast in writeHeader() would turn -1
    // into 65535.
    if (image.width() < 0 || image.height() < 0)
        raiseFault(XYZFault::Write);
}

void writeHeader(TStream& destination, const RasterImage& image)
{
    writeChecked(destination, XYZFormat::Magic, sizeof XYZFormat::Magic);
    unsigned char side[2];
    ByteFields::put16(side, std::uint16_t(image.width()));
    writeChecked(destination, side, 2);
    ByteFields::put16(side, std::uint16_t(image.height()));
    writeChecked(destination, side, 2);
}

// The palette, entries beyond those given black.
void writePalette(XYZBodyWriter& body, std::span<const Argb::Color> entries)
{
    unsigned char paletteBytes[XYZFormat::PaletteBytes] = {};
    for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), PaletteEntries); ++i) {
        paletteBytes[3 * i] = (unsigned char)Argb::red(entries[i]);
        paletteBytes[3 * i + 1] = (unsigned char)Argb::green(entries[i]);
        paletteBytes[3 * i + 2] = (unsigned char)Argb::blue(entries[i]);
    }
    body.write(paletteBytes, sizeof paletteBytes);
}

std::size_t bodyBytes(const RasterImage& image)
{
    return std::size_t(XYZFormat::bodyBytes({image.width(), image.height()}));
}

} // namespace

FilePalette filePalette(const RasterImage& image, std::span<const Argb::Color> palette)
{
    FilePalette result;
    // A given palette wins, cut to 256 entries; without one the picture's own colours are tried,
    // and if that yields none, a picture with pixels gets palette332().
    if (!palette.empty())
        result.entries.assign(palette.begin(), palette.begin() + std::min<std::size_t>(palette.size(), PaletteEntries));
    else
        result.entries = ImageColors::firstSeen(image, PaletteEntries).value_or(std::vector<Argb::Color>());
    if (result.entries.empty() && image.hasPixels())
        result.entries = palette332();
    // Taken before the padding, after which the size is always 256.
    result.usable = result.entries.size();
    result.entries.resize(PaletteEntries, Argb::rgb(0, 0, 0));
    return result;
}

void write(TStream& destination, const RasterImage& image, std::span<const Argb::Color> palette, int level)
{
    checkSize(image);
    const FilePalette file = filePalette(image, palette);

    writeHeader(destination, image);
    XYZBodyWriter body(destination, level, bodyBytes(image));
    writePalette(body, file.entries);
    if (image.hasPixels()) {
        // Maps to the usable entries alone, not to the black padding; with pixels present,
        // filePalette() has left at least one.
        PaletteMapper mapper(std::span(file.entries).first(file.usable));
        const bool indexed = image.layout() == PixelLayout::Indexed8;
        // An indexed picture is mapped as well, since the file's palette may differ from its own
        // table: each index becomes its colour first, then an index into the file's palette.
        const std::array<Argb::Color, 256> table = indexed ? image.colorTable() : std::array<Argb::Color, 256>{};
        const auto colors = std::make_unique<Argb::Color[]>(indexed ? std::size_t(image.width()) : 0);
        const auto indices = std::make_unique<unsigned char[]>(std::size_t(image.width()));
        for (int y = 0; y < image.height(); ++y) {
            const Argb::Color* row = image.colors(y);
            if (indexed) {
                std::transform(image.row(y), image.row(y) + image.width(), colors.get(),
                               [&](unsigned char index) { return table[index]; });
                row = colors.get();
            }
            mapper.map(row, indices.get(), std::size_t(image.width()));
            body.write(indices.get(), image.width());
        }
    }
    body.finish();
}

void writeIndexed(TStream& destination, const RasterImage& indices, std::span<const Argb::Color> palette, int level)
{
    checkSize(indices);
    // Checked before the header is written, so a refusal leaves the destination untouched. An
    // index past the given entries is stored unchanged and reads back black: with 16 entries,
    // index 20 falls on writePalette()'s padding.
    if ((indices.hasPixels() && indices.layout() != PixelLayout::Indexed8) || palette.size() > PaletteEntries)
        raiseFault(XYZFault::Write);

    writeHeader(destination, indices);
    XYZBodyWriter body(destination, level, bodyBytes(indices));
    writePalette(body, palette);
    for (int y = 0; indices.hasPixels() && y < indices.height(); ++y)
        body.write(indices.row(y), indices.width());
    body.finish();
}

} // namespace XYZWriter
