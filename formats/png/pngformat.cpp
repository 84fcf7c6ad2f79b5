#include "formats/png/pngformat.h"

#include "base/platformfaults.h"
#include "base/stream.h"
#include "formats/png/pngbytesource.h"
#include "formats/png/pngchunks.h"
#include "formats/png/pngdecoder.h"
#include "formats/png/pngerrors.h"
#include "raster/imagelimits.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace PngFormat {

namespace {

using PngChunks::Layout;

// The failure for image data that cannot make the image. Data that ends, whole or cut short,
// before the image is complete lacks image parts: the IDATs are contiguous, so what follows
// them is another chunk. Otherwise zlib names the fault of the compressed data, when there is
// one within the image (a stream cut after the last row still lacks its end); if the stream is
// sound and long enough, what libpng refused is the rows themselves (a filter type beyond 4),
// reported as corrupt data.
[[noreturn]] void raiseImageDataFailure(const Layout& layout, TStream& stream, std::int64_t fileStart)
{
    const std::uint64_t expectedBytes = PngChunks::inflatedBytes(layout);
    const PngDecoder::InflateVerdict verdict =
        PngDecoder::inflateImageData(stream, fileStart, layout.imageData, expectedBytes);
    const bool dataEnded = verdict.code == Z_STREAM_END || verdict.code == Z_BUF_ERROR;
    if (dataEnded && verdict.bytes < expectedBytes)
        raiseFault(PngFault::MissingMultipleIDAT);
    raisePngZlibError(verdict.code < 0 ? verdict.code : Z_DATA_ERROR);
}

// Deflate turns one compressed byte into at most 1032 bytes (a 258-byte copy in two bits).
// Image data that cannot fill the image even so fails before the image is allocated.
bool imageDataCanFill(const Layout& layout)
{
    constexpr std::uint64_t MaxInflateRatio = 1032;
    std::uint64_t compressedBytes = 0;
    for (const PngChunks::Span& span : layout.imageData)
        compressedBytes += span.length;
    return compressedBytes * MaxInflateRatio >= PngChunks::inflatedBytes(layout);
}

// Turns libpng's refusal of a file that passed the chunk check into the reader's failure for
// its cause.
[[noreturn]] void raiseDecodeFailure(const PngDecoder::Session& session, const Layout& layout, TStream& stream,
                                     std::int64_t fileStart)
{
    if (session.allocationFailed)
        raiseFault(PlatformFault::OutOfResources);
    if (session.failedInImageData)
        raiseImageDataFailure(layout, stream, fileStart);
    switch (session.failedChunk) {
    case PngChunks::IHDR:
        raiseFault(PngFault::InvalidIHDR);
    case PngChunks::PLTE:
    case PngChunks::tRNS:
        raiseFault(PngFault::InvalidPalette);
    default:
        raiseFault(PngFault::UnknownCriticalChunk);
    }
}

int samplesPerPixel(int colorType)
{
    switch (colorType) {
    case PngChunks::RGB: return 3;
    case PngChunks::GreyAlpha: return 2;
    case PngChunks::RGBA: return 4;
    default: return 1;
    }
}

// The entries of a palette image, from PLTE with each entry's alpha from tRNS (255 beyond its
// end), and the transparency they make: exactly one entry below 255 is the one entry left out,
// any other tRNS gives each entry its own alpha.
std::vector<Argb::Color> paletteEntries(const Layout& layout, Transparency& transparency, Argb::Color& key)
{
    const std::uint8_t* const plte = layout.palette.data();
    const std::size_t entries = layout.palette.size() / 3;
    std::size_t translucent = 0;
    std::vector<Argb::Color> table;
    table.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const bool inTrns = layout.hasTransparency && i < layout.transparency.size();
        const int alpha = inTrns ? layout.transparency[i] : 255;
        if (alpha < 255) {
            ++translucent;
            key = Argb::Color(i);
        }
        table.push_back(Argb::rgba(plte[3 * i], plte[3 * i + 1], plte[3 * i + 2], alpha));
    }
    // Entries of tRNS beyond PLTE make no colour, but count towards the rule.
    for (std::size_t i = entries; layout.hasTransparency && i < layout.transparency.size(); ++i) {
        if (layout.transparency[i] < 255) {
            ++translucent;
            key = Argb::Color(i);
        }
    }
    transparency = !layout.hasTransparency ? Transparency::None
                   : translucent == 1      ? Transparency::PaletteEntry
                                           : Transparency::Alpha;
    return table;
}

// The tRNS colour of a grey or RGB image, opaque, at 8 bits per sample.
Argb::Color keyColor(const Layout& layout)
{
    const auto sample = [&](std::size_t i) {
        const int value = layout.transparency[2 * i] << 8 | layout.transparency[2 * i + 1];
        const int largest = (1 << layout.bitDepth) - 1;
        return (value * 255 + largest / 2) / largest;
    };
    if (layout.colorType == PngChunks::Grey)
        return Argb::rgb(sample(0), sample(0), sample(0));
    return Argb::rgb(sample(0), sample(1), sample(2));
}

// The colours drawn for the entries of a palette image: with one entry left out, it has alpha 0
// and every other entry is opaque.
std::array<Argb::Color, 256> drawnColors(const std::vector<Argb::Color>& table, Transparency transparency,
                                         Argb::Color key)
{
    std::array<Argb::Color, 256> colors{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        colors[i] = table[i];
        if (transparency == Transparency::PaletteEntry)
            colors[i] = Argb::Color(i) == key ? (table[i] & Argb::RgbMask) : Argb::opaque(table[i]);
    }
    return colors;
}

// Replaces the palette indices that libpng left at the start of each row (one byte per pixel)
// by their colours, back to front so that no index is overwritten before it is read.
void expandPalette(RasterImage& image, const std::array<Argb::Color, 256>& colors)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* const indices = image.row(y);
        Argb::Color* const pixels = image.colors(y);
        for (int x = width - 1; x >= 0; --x)
            pixels[x] = colors[indices[x]];
    }
}

// Whether every pixel of rows of indices (width bytes each at their start) names an entry of the
// palette.
bool indicesInside(const RasterImage& image, std::size_t entries)
{
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* const line = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= entries)
                return false;
        }
    }
    return true;
}

} // namespace

RasterImage read(TStream& stream, CodecForm form)
{
    const std::int64_t fileStart = stream.position();
    ImageLimits::checkFileBytes(stream.remaining());
    Layout layout;
    if (const std::optional<PngFault> fault = PngChunks::check(stream, layout))
        raiseFault(*fault);

    ImageLimits::checkPixels(layout.width, layout.height);
    if (!imageDataCanFill(layout))
        raiseImageDataFailure(layout, stream, fileStart);
    std::vector<Argb::Color> palette;
    Transparency transparency = Transparency::None;
    Argb::Color key = 0;
    const bool indexedFile = layout.colorType == PngChunks::Palette;
    if (indexedFile) {
        palette = paletteEntries(layout, transparency, key);
    } else if (layout.colorType == PngChunks::GreyAlpha || layout.colorType == PngChunks::RGBA) {
        transparency = Transparency::Alpha;
    } else if (layout.hasTransparency) {
        transparency = Transparency::ColorKey;
        key = keyColor(layout);
    }

    stream.seek(fileStart, TStream::Origin::Begin);
    PngByteSource source(stream);
    PngDecoder::SessionGuard guard;
    PngDecoder::Session& session = guard.session;
    if (!PngDecoder::readHeader(session, source,
                                indexedFile ? PngDecoder::Output::PaletteIndices : PngDecoder::Output::Argb32))
        raiseDecodeFailure(session, layout, stream, fileStart);

    const bool indexed = indexedFile && form == CodecForm::Stored;
    const PixelLayout pixels = indexed                               ? PixelLayout::Indexed8
                               : transparency == Transparency::None ? PixelLayout::Rgb32
                                                                    : PixelLayout::Argb32;
    RasterImage image = ImageLimits::allocate(layout.width, layout.height, pixels);
    std::vector<std::uint8_t*> rows(layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        rows[y] = image.row(int(y));
    if (!PngDecoder::readPixels(session, rows.data(), layout.height))
        raiseDecodeFailure(session, layout, stream, fileStart);
    if (indexedFile && !indicesInside(image, palette.size()))
        raiseFault(PngFault::InvalidPalette);
    if (indexedFile && !indexed)
        expandPalette(image, drawnColors(palette, transparency, key));
    image.palette = std::move(palette);
    image.transparency = transparency;
    image.key = key;
    image.bitsPerPixel = layout.bitDepth * samplesPerPixel(layout.colorType);
    return image;
}

} // namespace PngFormat
