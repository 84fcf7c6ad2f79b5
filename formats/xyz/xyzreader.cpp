#include "formats/xyz/xyzreader.h"

#include "formats/xyz/xyzerrors.h"
#include "formats/xyz/xyzwholebody.h"
#include "imaging/imagelimits.h"
#include "platform/decompressionstream.h"
#include "platform/stream.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace XYZReader {

namespace {

constexpr qint64 PaletteBytes = XYZBody::PaletteBytes;
// Pixel indices are inflated in pieces of this size and expanded through the palette at once.
constexpr qint64 PieceBytes = 256 * 1024;

} // namespace

QSize readHeader(TStream& source)
{
    unsigned char header[XYZBody::HeaderBytes];
    const qint64 got = source.read(header, sizeof header);
    const std::optional<XYZBody::Sides> sides = XYZBody::sides(header, size_t(std::max<qint64>(got, 0)));
    if (!sides)
        raiseFault(XYZFault::Header);
    return QSize(sides->width, sides->height);
}

namespace {

Decoded readFile(TStream& source, Pixels pixels, bool wholeFirst)
{
    const QSize sides = readHeader(source);
    Decoded decoded;
    decoded.width = sides.width();
    decoded.height = sides.height();

    const qint64 pixelCount = qint64(decoded.width) * decoded.height;
    ImageLimits::checkPixels(decoded.width, decoded.height);
    const bool indices = pixels == Pixels::Indices;
    // Indices get the palette's room in front, so that a body inflated whole lands in place.
    if (pixelCount > 0 && indices)
        decoded.image = ImageLimits::allocate(decoded.width, decoded.height, QImage::Format_Indexed8, PaletteBytes);
    else if (pixelCount > 0)
        decoded.image = ImageLimits::allocate(decoded.width, decoded.height, QImage::Format_RGB32);

    if (wholeFirst && XYZWholeBody::read(source, decoded.image, decoded.palette)) {
        if (indices && pixelCount > 0)
            decoded.image.setColorTable(decoded.palette);
        return decoded;
    }

    TDecompressionStream body(source);
    uchar paletteBytes[PaletteBytes];
    if (body.read(paletteBytes, PaletteBytes) != PaletteBytes)
        raiseFault(XYZFault::Palette);
    const std::array<QRgb, 256> colors = XYZBody::palette(paletteBytes);
    decoded.palette = QList<QRgb>(colors.begin(), colors.end());

    if (indices && pixelCount > 0) {
        decoded.image.setColorTable(decoded.palette);
        // Format_Indexed8 rows are padded to 4 bytes: each row is inflated straight into its line.
        for (int y = 0; y < decoded.height; ++y) {
            if (body.read(decoded.image.scanLine(y), decoded.width) != decoded.width)
                raiseFault(XYZFault::FileSize);
        }
    } else if (pixelCount > 0) {
        // Format_RGB32 rows are 4 x width bytes with no padding: the pixels are one run.
        QRgb* out = reinterpret_cast<QRgb*>(decoded.image.bits());
        const auto indices = std::make_unique<uchar[]>(size_t(std::min(pixelCount, PieceBytes)));
        for (qint64 done = 0; done < pixelCount;) {
            const qint64 wanted = std::min(pixelCount - done, PieceBytes);
            const qint64 got = body.read(indices.get(), wanted);
            for (qint64 i = 0; i < got; ++i)
                out[done + i] = colors[indices[size_t(i)]];
            if (got < wanted)
                raiseFault(XYZFault::FileSize);
            done += got;
        }
    }

    // The last pixel may have been read while the Adler-32 still runs past the fetched chunk.
    if (!body.ended() && body.inputUsedUp() && source.position() < source.size() && !body.fetchAndVerifyEnd())
        raiseFault(XYZFault::FileSize);
    const qint64 size = source.size();
    if (source.position() < size)
        raiseFault(XYZFault::FileSize);
    // A stream that goes on after the last pixel is most often a damaged one that still yields
    // the palette and the pixels, wrong ones: what the file holds of the rest is inflated for its
    // Adler-32. A rest larger than the body itself is refused rather than inflated on, so this
    // costs at most what the read did. A stream whose data ends with the last pixel and whose end
    // is cut off by the end of the file loads; one whose further data is cut off cannot be told
    // from a damaged one and is refused.
    if (!body.ended()) {
        using Rest = TDecompressionStream::Rest;
        const Rest rest = body.discardFetchedRest(PaletteBytes + pixelCount);
        if (rest == Rest::DataCutOff || rest == Rest::BeyondLimit)
            raiseFault(XYZFault::FileSize);
    }
    return decoded;
}

} // namespace

Decoded read(TStream& source, Pixels pixels)
{
    return readFile(source, pixels, true);
}

Decoded readChunked(TStream& source, Pixels pixels)
{
    return readFile(source, pixels, false);
}

} // namespace XYZReader
