/*
 * Joins the bitmap class to XYZ files: loading and saving pass through XyzCodec, and toImage()
 * makes an indexed picture by the writer's own palette rule.
 */
#include "formats/xyz/xyzimage.h"

#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzwriter.h"
#include "pixels/palettemapper.h"

VISTREL_DEFINE_GRAPHIC_CLASS(TXYZImage, TBitmap)

void TXYZImage::loadFromStream(TStream& stream)
{
    CodecImage read = XyzCodec.read(stream, CodecForm::Stored);
    // Null pixels mean a side of 0; the size and the palette are still taken over.
    if (read.pixels.isNull())
        setEmptyImage(read.size.width(), read.size.height(), std::move(read.palette));
    else
        setIndexedImage(std::move(read.pixels));
}

void TXYZImage::saveToStream(TStream& stream) const
{
    CodecImage written;
    written.size = QSize(width(), height());
    written.pixels = image();
    written.palette = palette();
    XyzCodec.write(stream, written, {zlibLevel(CompressionLevel)});
}

QImage TXYZImage::toImage()
{
    if (empty())
        return {};
    if (image().format() == QImage::Format_Indexed8)
        return image();
    const XYZWriter::FilePalette file = XYZWriter::filePalette(image(), palette());
    QImage indexed(width(), height(), QImage::Format_Indexed8);
    indexed.setColorTable(file.entries);
    // Only the usable entries are offered, so that no pixel lands on the black padding after them.
    PaletteMapper mapper(file.entries.first(file.usable));
    for (int y = 0; y < height(); ++y)
        mapper.map(reinterpret_cast<const QRgb*>(image().constScanLine(y)), indexed.scanLine(y), width());
    return indexed;
}
