/*
 * Adapts the XYZ reader and writer to the codec interface: signature() and headerSize() judge the
 * leading bytes alone, read() and write() hand a stream on, and no state is kept between calls.
 */
#include "formats/xyz/xyzcodec.h"

#include "base/memorystream.h"
#include "formats/xyz/xyzbodywriter.h"
#include "formats/xyz/xyzformat.h"
#include "formats/xyz/xyzreader.h"
#include "formats/xyz/xyzwriter.h"
#include "raster/pixelforms.h"

#include <algorithm>

namespace {

constexpr const char* Extensions[] = {"xyz"};

bool signature(std::span<const unsigned char> head)
{
    return head.size() >= sizeof XYZFormat::Magic
           && std::equal(std::begin(XYZFormat::Magic), std::end(XYZFormat::Magic), head.begin());
}

ImageSides headerSize(std::span<const unsigned char> head)
{
    // A longer head is cut to the 8 header bytes; a shorter one is passed as it is, and
    // readHeader() then raises the header failure.
    TSpanStream header(head.first(std::min(head.size(), XYZFormat::HeaderBytes)));
    return XYZReader::readHeader(header);
}

RasterImage read(TStream& stream, CodecForm form)
{
    RasterImage image = XYZReader::read(stream);
    if (form == CodecForm::Colours)
        return PixelForms::colors(std::move(image));
    return image;
}

void write(TStream& stream, const RasterImage& image, const CodecWriteSettings& settings)
{
    // A picture without pixels goes this way whatever its layout, having no colours to map.
    if (!image.hasPixels() || image.layout() == PixelLayout::Indexed8)
        XYZWriter::writeIndexed(stream, image, image.palette, settings.level);
    else
        XYZWriter::write(stream, image, image.palette, settings.level);
}

} // namespace

constinit const Codec XyzCodec{"XYZ", Extensions, signature, headerSize, read, write, XYZBodyWriter::MaxLevel,
                                XYZBodyWriter::ZopfliLevel};
