#include "formats/xyz/xyzimage.h"

#include "formats/xyz/xyzreader.h"
#include "formats/xyz/xyzwriter.h"
#include "imaging/palettemapper.h"

VISTREL_DEFINE_GRAPHIC_CLASS(TXYZImage, TBitmap)

void TXYZImage::loadFromStream(TStream& stream)
{
    XYZReader::Decoded decoded = XYZReader::read(stream);
    if (decoded.image.isNull())
        setEmptyImage(decoded.width, decoded.height, std::move(decoded.palette));
    else
        setImage(decoded.image, std::move(decoded.palette));
}

void TXYZImage::saveToStream(TStream& stream) const
{
    XYZWriter::write(stream, QSize(width(), height()), image(), palette(), zlibLevel(CompressionLevel));
}

QImage TXYZImage::toImage()
{
    if (empty())
        return {};
    const XYZWriter::FilePalette file = XYZWriter::filePalette(image(), palette());
    QImage indexed(width(), height(), QImage::Format_Indexed8);
    indexed.setColorTable(file.entries);
    PaletteMapper mapper(file.entries.first(file.usable));
    for (int y = 0; y < height(); ++y)
        mapper.map(reinterpret_cast<const QRgb*>(image().constScanLine(y)), indexed.scanLine(y), width());
    return indexed;
}
