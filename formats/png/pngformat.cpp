#include "formats/png/pngformat.h"

#include "formats/png/pngbytesource.h"
#include "formats/png/pngchunks.h"
#include "formats/png/pngdecoder.h"
#include "formats/png/pngerrors.h"
#include "imaging/imagelimits.h"
#include "platform/platformfaults.h"
#include "platform/stream.h"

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
[[noreturn]] void raiseImageDataFailure(const Layout& layout, TStream& stream, qint64 fileStart)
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
                                     qint64 fileStart)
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

// The entries of a palette image as 0xAARRGGBB, from PLTE with each entry's alpha from tRNS
// (255 beyond its end), and the transparency they make: exactly one entry below 255 is the one
// entry left out, any other tRNS gives each entry its own alpha.
QList<QRgb> paletteEntries(const Layout& layout, CodecTransparency& transparency, QRgb& key)
{
    const std::uint8_t* const plte = layout.palette.data();
    const std::size_t entries = layout.palette.size() / 3;
    std::size_t translucent = 0;
    QList<QRgb> table;
    table.reserve(qsizetype(entries));
    for (std::size_t i = 0; i < entries; ++i) {
        const bool inTrns = layout.hasTransparency && i < layout.transparency.size();
        const int alpha = inTrns ? layout.transparency[i] : 255;
        if (alpha < 255) {
            ++translucent;
            key = QRgb(i);
        }
        table.append(qRgba(plte[3 * i], plte[3 * i + 1], plte[3 * i + 2], alpha));
    }
    // Entries of tRNS beyond PLTE make no colour, but count towards the rule.
    for (std::size_t i = entries; layout.hasTransparency && i < layout.transparency.size(); ++i) {
        if (layout.transparency[i] < 255) {
            ++translucent;
            key = QRgb(i);
        }
    }
    transparency = !layout.hasTransparency ? CodecTransparency::None
                   : translucent == 1      ? CodecTransparency::PaletteEntry
                                           : CodecTransparency::Alpha;
    return table;
}

// The tRNS colour of a grey or RGB image, opaque, at 8 bits per sample.
QRgb keyColor(const Layout& layout)
{
    const auto sample = [&](std::size_t i) {
        const int value = layout.transparency[2 * i] << 8 | layout.transparency[2 * i + 1];
        const int largest = (1 << layout.bitDepth) - 1;
        return (value * 255 + largest / 2) / largest;
    };
    if (layout.colorType == PngChunks::Grey)
        return qRgb(sample(0), sample(0), sample(0));
    return qRgb(sample(0), sample(1), sample(2));
}

// The colours drawn for the entries of a palette image: with one entry left out, it has alpha 0
// and every other entry is opaque.
std::array<QRgb, 256> drawnColors(const QList<QRgb>& table, CodecTransparency transparency, QRgb key)
{
    std::array<QRgb, 256> colors{};
    for (qsizetype i = 0; i < table.size(); ++i) {
        colors[std::size_t(i)] = table[i];
        if (transparency == CodecTransparency::PaletteEntry)
            colors[std::size_t(i)] = QRgb(i) == key ? (table[i] & RGB_MASK) : (table[i] | ~RGB_MASK);
    }
    return colors;
}

// Replaces the palette indices that libpng left at the start of each row (one byte per pixel)
// by their colours, back to front so that no index is overwritten before it is read.
void expandPalette(QImage& image, const std::array<QRgb, 256>& colors)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar* const line = image.scanLine(y);
        const uchar* const indices = line;
        auto* const pixels = reinterpret_cast<QRgb*>(line);
        for (int x = width - 1; x >= 0; --x)
            pixels[x] = colors[indices[x]];
    }
}

// Whether every pixel of rows of indices (width bytes each at their start) names an entry of the
// palette.
bool indicesInside(const QImage& image, std::size_t entries)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* const line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] >= entries)
                return false;
        }
    }
    return true;
}

} // namespace

CodecImage read(TStream& stream, CodecForm form)
{
    const qint64 fileStart = stream.position();
    ImageLimits::checkFileBytes(stream.remaining());
    Layout layout;
    if (const std::optional<PngFault> fault = PngChunks::check(stream, layout))
        raiseFault(*fault);

    ImageLimits::checkPixels(layout.width, layout.height);
    if (!imageDataCanFill(layout))
        raiseImageDataFailure(layout, stream, fileStart);
    CodecImage result;
    result.size = QSize(int(layout.width), int(layout.height));
    result.bitsPerPixel = layout.bitDepth * samplesPerPixel(layout.colorType);
    const bool palette = layout.colorType == PngChunks::Palette;
    if (palette) {
        result.palette = paletteEntries(layout, result.transparency, result.key);
    } else if (layout.colorType == PngChunks::GreyAlpha || layout.colorType == PngChunks::RGBA) {
        result.transparency = CodecTransparency::Alpha;
    } else if (layout.hasTransparency) {
        result.transparency = CodecTransparency::ColorKey;
        result.key = keyColor(layout);
    }

    stream.seek(fileStart, TStream::Origin::Begin);
    PngByteSource source(stream);
    PngDecoder::SessionGuard guard;
    PngDecoder::Session& session = guard.session;
    if (!PngDecoder::readHeader(session, source,
                                palette ? PngDecoder::Output::PaletteIndices : PngDecoder::Output::Argb32))
        raiseDecodeFailure(session, layout, stream, fileStart);

    const bool indexed = palette && form == CodecForm::Stored;
    const QImage::Format format = indexed                                                   ? QImage::Format_Indexed8
                                  : result.transparency == CodecTransparency::None ? QImage::Format_RGB32
                                                                                   : QImage::Format_ARGB32;
    QImage image = ImageLimits::allocate(layout.width, layout.height, format);
    std::vector<std::uint8_t*> rows(layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        rows[y] = image.scanLine(int(y));
    if (!PngDecoder::readPixels(session, rows.data(), layout.height))
        raiseDecodeFailure(session, layout, stream, fileStart);
    if (palette && !indicesInside(image, std::size_t(result.palette.size())))
        raiseFault(PngFault::InvalidPalette);
    if (indexed)
        image.setColorTable(result.palette);
    else if (palette)
        expandPalette(image, drawnColors(result.palette, result.transparency, result.key));
    result.pixels = std::move(image);
    return result;
}

} // namespace PngFormat
