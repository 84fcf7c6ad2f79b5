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

// The colours of a palette image as 0xAARRGGBB, from PLTE and tRNS. With tRNS, a single entry
// below 255 marks the one left-out entry (alpha 0, every other entry opaque); otherwise every
// entry takes its own alpha, 255 beyond the end of tRNS.
std::array<QRgb, 256> paletteColors(const Layout& layout, Transparency& transparency)
{
    std::array<QRgb, 256> colors{};
    const std::uint8_t* const plte = layout.palette.data();
    const std::size_t entries = layout.palette.size() / 3;
    std::array<std::uint8_t, 256> alpha;
    alpha.fill(255);
    transparency = Transparency::None;
    if (layout.hasTransparency) {
        const std::uint8_t* const trns = layout.transparency.data();
        std::size_t translucent = 0;
        std::size_t keyEntry = 0;
        for (std::size_t i = 0; i < layout.transparency.size(); ++i) {
            if (trns[i] < 255) {
                ++translucent;
                keyEntry = i;
            }
        }
        if (translucent == 1) {
            transparency = Transparency::KeyColor;
            alpha[keyEntry] = 0;
        } else {
            transparency = Transparency::Alpha;
            std::copy(trns, trns + layout.transparency.size(), alpha.begin());
        }
    }
    for (std::size_t i = 0; i < entries; ++i)
        colors[i] = qRgba(plte[3 * i], plte[3 * i + 1], plte[3 * i + 2], alpha[i]);
    return colors;
}

// Replaces the palette indices that libpng left at the start of each row (one byte per pixel)
// by their colours, back to front so that no index is overwritten before it is read. Answers
// false when a pixel names an entry beyond the palette.
bool expandPalette(QImage& image, const std::array<QRgb, 256>& colors, std::size_t entries)
{
    const int width = image.width();
    bool inside = true;
    for (int y = 0; y < image.height(); ++y) {
        uchar* const line = image.scanLine(y);
        const uchar* const indices = line;
        auto* const pixels = reinterpret_cast<QRgb*>(line);
        for (int x = width - 1; x >= 0; --x) {
            const uchar index = indices[x];
            inside &= index < entries;
            pixels[x] = colors[index];
        }
    }
    return inside;
}

} // namespace

Image read(TStream& stream)
{
    const qint64 fileStart = stream.position();
    if (stream.remaining() > ImageLimits::MaxFileBytes)
        raiseFault(PlatformFault::OutOfResources);
    Layout layout;
    if (const std::optional<PngFault> fault = PngChunks::check(stream, layout))
        raiseFault(*fault);

    ImageLimits::checkPixels(layout.width, layout.height);
    if (!imageDataCanFill(layout))
        raiseImageDataFailure(layout, stream, fileStart);
    const bool palette = layout.colorType == PngChunks::Palette;
    Transparency transparency = Transparency::None;
    std::array<QRgb, 256> colors{};
    if (palette)
        colors = paletteColors(layout, transparency);
    else if (layout.colorType == PngChunks::GreyAlpha || layout.colorType == PngChunks::RGBA)
        transparency = Transparency::Alpha;
    else if (layout.hasTransparency)
        transparency = Transparency::KeyColor;

    stream.seek(fileStart, TStream::Origin::Begin);
    PngByteSource source(stream);
    PngDecoder::SessionGuard guard;
    PngDecoder::Session& session = guard.session;
    if (!PngDecoder::readHeader(session, source,
                                palette ? PngDecoder::Output::PaletteIndices : PngDecoder::Output::Argb32))
        raiseDecodeFailure(session, layout, stream, fileStart);

    QImage image = ImageLimits::allocate(layout.width, layout.height,
                                         transparency == Transparency::None ? QImage::Format_RGB32
                                                                            : QImage::Format_ARGB32);
    std::vector<std::uint8_t*> rows(layout.height);
    for (std::uint32_t y = 0; y < layout.height; ++y)
        rows[y] = image.scanLine(int(y));
    if (!PngDecoder::readPixels(session, rows.data(), layout.height))
        raiseDecodeFailure(session, layout, stream, fileStart);
    if (palette && !expandPalette(image, colors, layout.palette.size() / 3))
        raiseFault(PngFault::InvalidPalette);

    return {std::move(image), transparency};
}

} // namespace PngFormat
