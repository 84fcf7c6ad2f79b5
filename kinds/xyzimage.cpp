/*
 * Moves pictures between the XYZ codec and the bitmap base class. Loading keeps indices and
 * palette as stored; saving passes size, palette and pixels to the codec. toImage() returns
 * existing indices or maps RGB pixels to the palette first.
 */
#include "kinds/xyzimage.h"

#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzwriter.h"
#include "imaging/qtraster.h"
#include "raster/palettemapper.h"

VISTREL_DEFINE_GRAPHIC_CLASS(TXYZImage, TBitmap)

void TXYZImage::loadFromStream(TStream& stream)
{
    RasterImage read = XyzCodec.read(stream, CodecForm::Stored);
    // A QImage with a side of 0 is null and loses its size, so size and palette are handed over
    // separately.
    if (!read.hasPixels())
        setEmptyImage(read.width(), read.height(), QList<QRgb>(read.palette.begin(), read.palette.end()));
    else
        setIndexedImage(QtRaster::toQImage(std::move(read)));
}

void TXYZImage::saveToStream(TStream& stream) const
{
    // A null image cannot give the size; a 0 x 5 picture is therefore written from width() and
    // height().
    RasterImage written = image().isNull() ? RasterImage(width(), height()) : QtRaster::view(image());
    written.palette.assign(palette().begin(), palette().end());
    XyzCodec.write(stream, written, {zlibLevel(CompressionLevel)});
}

QImage TXYZImage::toImage()
{
    if (empty())
        return {};
    if (image().format() == QImage::Format_Indexed8)
        return image();
    const std::vector<Argb::Color> given(palette().begin(), palette().end());
    const XYZWriter::FilePalette file = XYZWriter::filePalette(QtRaster::view(image()), given);
    QImage indexed = QtRaster::allocate(width(), height(), QImage::Format_Indexed8);
    indexed.setColorTable(QList<QRgb>(file.entries.begin(), file.entries.end()));
    // Only the first file.usable entries can be chosen, though the colour table carries them all.
    PaletteMapper mapper(std::span(file.entries).first(file.usable));
    for (int y = 0; y < height(); ++y)
        mapper.map(reinterpret_cast<const QRgb*>(image().constScanLine(y)), indexed.scanLine(y), width());
    return indexed;
}
