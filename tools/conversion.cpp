/*
 * Converts one picture into an XYZ or PNG output, carrying it as a RasterImage from reader to
 * codec. convert reads the input, settles its pixel layout and hands it to writeXYZ or writePng,
 * and both finish in writeOutput, which serves files and standard output alike. The XYZ path first
 * brings the picture to a palette and indices: xyzIndices keeps an existing palette, collects the
 * colours or has them quantized, and puts the transparent colour at index 0. Nothing is kept
 * between calls; Settings and Warnings are passed along by reference.
 */
#include "tools/conversion.h"

#include "base/memorystream.h"
#include "base/stream.h"
#include "formats/codectable.h"
#include "raster/imagecolors.h"
#include "raster/rasterimage.h"
#include "tools/convertererrors.h"
#include "tools/outputfile.h"
#include "tools/paletteimage.h"
#include "tools/pathnames.h"
#include "tools/quantizer.h"
#include "tools/standardstreams.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace Conversion {

namespace {

constexpr std::size_t PaletteEntries = 256;

std::string colorName(Argb::Color color)
{
    // '#', six hex digits and the terminating zero fill the eight bytes exactly; the mask keeps
    // the number to six digits by dropping the alpha.
    char name[8];
    std::snprintf(name, sizeof name, "#%06X", unsigned(color & Argb::RgbMask));
    return name;
}

// Binds the input's display name to settings.warn, so that the steps below pass only a message. It
// holds a reference to the Settings, which must outlive it.
class Warnings {
public:
    Warnings(const std::filesystem::path& input, const Settings& settings)
        : input_(StandardStreams::inputName(input)), settings_(settings)
    {
    }
    void operator()(const std::string& message) const
    {
        // Calling an empty std::function would throw, so without a warn the message is dropped.
        if (settings_.warn)
            settings_.warn(input_, message);
    }

private:
    const std::string input_;
    const Settings& settings_;
};

void makeOpaque(std::vector<Argb::Color>& palette)
{
    for (Argb::Color& color : palette)
        color = Argb::opaque(color);
}

// A picture of colours as palette and indices: its colours in the order they first occur, or
// reduced by the quantizer.
RasterImage indexColors(const RasterImage& colors, const Settings& settings)
{
    // firstSeen gives no palette when the colours exceed the limit: 256 of them still pass, the
    // 257th leads to the quantizer or to the failure.
    if (const auto palette = ImageColors::firstSeen(colors, PaletteEntries))
        return PaletteImage::fromColors(colors, *palette, 0, false);
    if (!settings.quantize)
        raiseFault(ConverterFault::TooManyColors);
    return Quantizer::toPalette(colors, {settings.dither, false});
}

// The pixels whose alpha is below one half at index 0, of the key colour; every other pixel
// keeps its colour, indexed pictures their entries in order behind entry 0 where they fit.
RasterImage transparentAtZero(RasterImage image, const Settings& settings)
{
    RasterImage indexed;
    if (image.layout() == PixelLayout::Indexed8) {
        const std::vector<Argb::Color> table = image.palette;
        // Entry 0 is held by a placeholder until the key colour is set at the end. A table of
        // opaque A, transparent T, opaque B gives kept {0, A, B} with moved[0] = 1 and moved[2] =
        // 2, so pixels 0, 1, 2 become 1, 0, 2.
        std::vector<Argb::Color> kept{0};
        std::array<unsigned char, 256> moved{};
        for (std::size_t i = 0; i < std::min(table.size(), moved.size()); ++i) {
            if (!ImageColors::transparentAlpha(table[i])) {
                // The clamp only keeps the value within a byte: a 256th opaque entry would need
                // index 256, but kept then has 257 entries and the test below discards the
                // mapping.
                moved[i] = static_cast<unsigned char>(std::min<std::size_t>(kept.size(), 255));
                kept.push_back(Argb::opaque(table[i]));
            }
        }
        if (kept.size() <= PaletteEntries) {
            // Each pixel is looked up by its old index before it is overwritten, and that index
            // must lie within the table.
            for (int y = 0; y < image.height(); ++y) {
                unsigned char* line = image.row(y);
                for (int x = 0; x < image.width(); ++x)
                    line[x] = ImageColors::transparentAlpha(table[line[x]]) ? 0 : moved[line[x]];
            }
            image.palette = std::move(kept);
            indexed = std::move(image);
        }
    }
    // No pixels here means that the route above was not taken, so image has not been moved from
    // and can still be read.
    if (!indexed.hasPixels()) {
        // One entry fewer than the palette holds, since index 0 is reserved: 255 opaque colours
        // fit at 1 to 255. The first-entry argument of 1 leaves that place free.
        if (const auto colors = ImageColors::firstSeen(image, PaletteEntries - 1, ImageColors::Pixels::Opaque))
            indexed = PaletteImage::fromColors(image, *colors, 1, true);
        else if (settings.quantize)
            indexed = Quantizer::toPalette(image, {settings.dither, true});
        else
            raiseFault(ConverterFault::TooManyColorsWithAlpha);
    }
    // Without a key colour, one is sought that differs from the entries in use; entry 0 is left
    // out of the search because its present value is about to be replaced.
    indexed.palette[0] = settings.transparent.keyColor.value_or(
        PaletteImage::unusedColor(std::span(indexed.palette).subspan(1)));
    return indexed;
}

// The picture as the XYZ file's palette and indices, with settings.transparent applied.
RasterImage xyzIndices(RasterImage image, const Settings& settings, const Warnings& warn)
{
    const Transparent& transparent = settings.transparent;
    if (transparent.mode == Transparent::Mode::None
        && PaletteImage::usesAlpha(image, PaletteImage::Alpha::AnyBelowOpaque))
        warn("the picture has transparent parts, and XYZ keeps no alpha: they are written in their own colours "
             "(--transparent alpha puts them at index 0)");
    if (transparent.mode == Transparent::Mode::Alpha) {
        // Only this mode with pixels below one half leaves early. If there are none, the picture
        // goes through the ordinary steps and no entry is swapped.
        if (PaletteImage::usesAlpha(image, PaletteImage::Alpha::BelowHalf))
            return transparentAtZero(std::move(image), settings);
        warn("the picture has no transparent parts; its palette stays as it is");
    }

    RasterImage indexed;
    if (image.layout() == PixelLayout::Indexed8) {
        // The alpha goes before the colour search below, since the colour asked for is opaque and
        // must be able to match an entry.
        makeOpaque(image.palette);
        indexed = std::move(image);
    } else {
        indexed = indexColors(image, settings);
    }
    if (transparent.mode == Transparent::Mode::Color || transparent.mode == Transparent::Mode::Auto) {
        // Auto takes the first pixel of the last row. This needs at least one pixel, which
        // writeXYZ ensures by sending only pictures with pixels here.
        const Argb::Color color = transparent.mode == Transparent::Mode::Color
                                      ? transparent.color
                                      : indexed.colorTable()[indexed.row(indexed.height() - 1)[0]];
        // A colour that no pixel uses changes nothing. Otherwise the swap moves entries and
        // indices together: with the colour first at entry 5, pixels of 5 become 0, those of 0
        // become 5, and the picture looks the same.
        if (PaletteImage::usesColor(indexed, color))
            PaletteImage::swapEntries(indexed, 0, PaletteImage::firstEntry(indexed, color));
        else
            warn("the colour " + colorName(color) + " does not occur in the picture; its palette stays as it is");
    }
    return indexed;
}

// Writes the output through encode: into the output file, or whole to standard output once
// encode has finished it.
void writeOutput(const std::filesystem::path& output, PendingReplacements* replacements,
                 const std::function<void(TStream&)>& encode)
{
    if (StandardStreams::isDash(output)) {
        // Encoding goes to memory first, so an encoder that throws has sent no bytes to standard
        // output.
        TMemoryStream whole;
        encode(whole);
        StandardStreams::writeOutput(whole.bytes());
        return;
    }
    OutputFile file(output);
    encode(file.stream());
    // Reached only when encode returns; if it throws, the file is never committed.
    file.commit(replacements);
}

void writeXYZ(RasterImage picture, const std::filesystem::path& output, const Settings& settings,
              const Warnings& warn)
{
    // An empty picture keeps the palette its file holds.
    const RasterImage written =
        picture.hasPixels() ? xyzIndices(std::move(picture), settings, warn) : std::move(picture);
    const Codec& xyz = *CodecTable::byName("XYZ");
    writeOutput(output, settings.replacements, [&](TStream& stream) { xyz.write(stream, written, {settings.level}); });
}

void writePng(RasterImage picture, const std::filesystem::path& output, const Settings& settings,
              const Warnings& warn)
{
    if (settings.index0Transparent && picture.hasPixels()) {
        // Clearing the alpha bits makes entry 0 fully transparent while its colour stays. The
        // palette must have an entry before it can be touched.
        if (picture.layout() == PixelLayout::Indexed8 && !picture.palette.empty())
            picture.palette[0] &= Argb::RgbMask;
        else
            warn("the picture has no palette; --index0-transparent leaves it as it is");
    }
    // Encoded whole before the output is made, so that a refusal leaves nothing behind.
    TMemoryStream encoded;
    // The codec finishes in memory, and writeOutput then only copies the bytes. They are captured
    // by reference, which holds because encode runs before writeOutput returns.
    CodecTable::byName("PNG")->write(encoded, picture, {});
    const std::vector<unsigned char>& bytes = encoded.bytes();
    writeOutput(output, settings.replacements,
                [&](TStream& stream) { stream.writeBuffer(bytes.data(), std::int64_t(bytes.size())); });
}

// The picture that input holds: a file by CodecTable::readFile, standard input read whole.
RasterImage readInput(const std::filesystem::path& input, const Settings& settings, const Warnings& warn)
{
    if (!StandardStreams::isDash(input)) {
        return CodecTable::readFile(input, CodecForm::Stored, [&warn](const Codec& codec) {
            const std::string name = codec.name;
            warn("the file holds a " + name + " picture, whatever its name says; it is read as " + name);
        });
    }
    TMemoryStream bytes(StandardStreams::readInput());
    // Reads settings.from, so it may be called only when a codec was given.
    const auto otherThanFrom = [&](const Codec& codec) {
        const std::string name = codec.name;
        warn("the data holds a " + name + " picture, not " + settings.from->name + " as --from says; it is read as "
             + name);
    };
    std::optional<RasterImage> picture = CodecTable::readStream(bytes, settings.from, CodecForm::Stored, otherThanFrom);
    // Neither the bytes nor settings.from told the format.
    if (!picture)
        raiseFault(ConverterFault::UnknownContent);
    // The return type differs from the optional, so the explicit move is what avoids copying the
    // pixels.
    return std::move(*picture);
}

} // namespace

std::optional<Target> targetOf(std::string_view fileName)
{
    // The comparisons are with lower-case names, so accepting any case depends on
    // PathNames::extension folding it.
    const std::string extension = PathNames::extension(fileName);
    if (extension == "xyz")
        return Target::XYZ;
    if (extension == "png")
        return Target::PNG;
    return std::nullopt;
}

void convert(const std::filesystem::path& input, const std::filesystem::path& output, const Settings& settings)
{
    const Warnings warn(input, settings);
    RasterImage picture = readInput(input, settings, warn);
    // The later steps use a pixel's index to look up the palette, so the palette is made to cover
    // the indices before either writer runs. Pictures without pixels skip both branches and keep
    // their layout.
    if (picture.hasPixels() && picture.layout() == PixelLayout::Indexed8) {
        PaletteImage::coverIndices(picture);
    } else if (picture.hasPixels()) {
        // A picture without transparency stays RGB: a PNG of it has no alpha channel.
        picture.reinterpret(picture.transparency == Transparency::None ? PixelLayout::Rgb32 : PixelLayout::Argb32);
    }
    if (settings.target == Target::XYZ)
        writeXYZ(std::move(picture), output, settings, warn);
    else
        writePng(std::move(picture), output, settings, warn);
}

} // namespace Conversion
