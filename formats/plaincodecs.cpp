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
    const std::uint64_t bodyBytes = XYZBody::PaletteBytes + std::uint64_t(sides->width) * std::uint64_t(sides->height);
    if (compressed.empty() || compressed.size() > XYZBody::wholeBound(bodyBytes))
        return std::nullopt;
    IndexedPicture picture;
    picture.width = sides->width;
    picture.height = sides->height;
    picture.body = HugePages::allocate(std::size_t(bodyBytes));
    if (!picture.body
        || !XYZBody::inflateExactly(compressed.data(), compressed.size(), picture.body.get(), std::size_t(bodyBytes)))
        return std::nullopt;
    const unsigned char* rgb = picture.body.get();
    for (std::size_t i = 0; i < picture.palette.size(); ++i, rgb += 3)
        picture.palette[i] = 0xff000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
    return picture;
}

std::optional<std::vector<unsigned char>> encodePng(const PngWriter::Picture& picture)
{
    return PngWriter::encode(picture);
}

} // namespace PlainCodecs
