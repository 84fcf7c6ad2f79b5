/*
 * Reads an XYZ file from memory into a palette and indices, and hands PNG encoding on to
 * PngWriter. readXYZ() tests the sides and the compressed length first, so that memory for the
 * body is taken only when both are plausible; each refusal gives an empty result and raises
 * nothing here.
 */
#include "formats/plaincodecs.h"

#include "formats/xyz/xyzbody.h"
#include "imaging/imagebounds.h"

namespace PlainCodecs {

const unsigned char* IndexedPicture::indices() const
{
    return body.get() + XYZBody::PaletteBytes;
}

std::uint64_t largestXYZFile()
{
    return XYZBody::HeaderBytes + XYZBody::wholeBound(XYZBody::PaletteBytes + std::uint64_t(ImageBounds::MaxPixels));
}

std::optional<IndexedPicture> readXYZ(std::span<const unsigned char> file)
{
    const std::optional<XYZBody::Sides> sides = XYZBody::sides(file.data(), file.size());
    if (!sides || sides->width == 0 || sides->height == 0 || !ImageBounds::fits(sides->width, sides->height))
        return std::nullopt;
    const std::span<const unsigned char> compressed = file.subspan(XYZBody::HeaderBytes);
    // The sides are widened before they are multiplied. A picture of 320 x 240 needs 768 + 76800 =
    // 77568 bytes.
    const std::uint64_t bodyBytes = XYZBody::PaletteBytes + std::uint64_t(sides->width) * std::uint64_t(sides->height);
    if (!XYZBody::takenWhole(compressed.size(), bodyBytes))
        return std::nullopt;
    IndexedPicture picture;
    picture.width = sides->width;
    picture.height = sides->height;
    picture.body = HugePages::allocate(std::size_t(bodyBytes));
    if (!picture.body
        || !XYZBody::inflateExactly(compressed.data(), compressed.size(), picture.body.get(), std::size_t(bodyBytes)))
        return std::nullopt;
    picture.palette = XYZBody::palette(picture.body.get());
    return picture;
}

std::optional<std::vector<unsigned char>> encodePng(const PngWriter::Picture& picture)
{
    return PngWriter::encode(picture);
}

} // namespace PlainCodecs
