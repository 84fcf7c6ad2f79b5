#include "tools/conversion.h"

#include "formats/xyz/xyzwriter.h"
#include "imaging/graphic.h"
#include "imaging/imagelimits.h"
#include "imaging/picture.h"
#include "platform/stream.h"
#include "tools/convertererrors.h"
#include "tools/outputfile.h"
#include "tools/quantizer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <unordered_set>

namespace Conversion {

namespace {

// Whether the image holds more than 256 colours (alpha ignored).
bool moreThan256Colors(const QImage& argb)
{
    std::unordered_set<QRgb> seen;
    QRgb previous = 0;
    bool first = true;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb rgb = row[x] & RGB_MASK;
            if (!first && rgb == previous)
                continue;
            first = false;
            previous = rgb;
            if (seen.insert(rgb).second && seen.size() > 256)
                return true;
        }
    }
    return false;
}

// image: the picture's pixels, of size, or null when a side of size is 0.
void writeXYZ(const QImage& image, QSize size, const QString& output, const Settings& settings)
{
    QImage pixels = image;
    if (pixels.format() != QImage::Format_Indexed8 && moreThan256Colors(pixels)) {
        if (!settings.quantize)
            raiseConverterFault(ConverterFault::TooManyColors);
        pixels = Quantizer::toPalette(pixels);
    }
    const QList<QRgb> palette = pixels.format() == QImage::Format_Indexed8 ? pixels.colorTable() : QList<QRgb>();
    OutputFile file(output);
    XYZWriter::write(file.stream(), size, pixels.convertToFormat(QImage::Format_RGB32), palette, settings.zlibLevel);
    file.commit();
}

void writePng(const QImage& image, QSize size, const QString& output)
{
    if (image.isNull())
        raiseConverterFault(ConverterFault::EmptyPng, {size.width(), size.height()});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        raiseConverterFault(ConverterFault::PngWriteFailed);
    OutputFile file(output);
    file.stream().writeBuffer(buffer.data().constData(), buffer.data().size());
    file.commit();
}

} // namespace

std::optional<Target> targetOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xyz"))
        return Target::XYZ;
    if (suffix == QLatin1String("png"))
        return Target::PNG;
    return std::nullopt;
}

void convert(const QString& input, const QString& output, const Settings& settings)
{
    TPicture picture;
    picture.loadFromFile(input);
    TGraphic& graphic = *picture.graphic();
    // A metafile's frame may be far larger than any image; the others were bounded when read.
    if (!ImageLimits::fits(graphic.width(), graphic.height()))
        raiseConverterFault(ConverterFault::TooLarge,
                            {graphic.width(), graphic.height(), ImageLimits::MaxPixels, ImageLimits::MaxSidePx});
    // An image with a side of 0 has no pixels but keeps its size, which an XYZ header holds.
    const QSize size(graphic.width(), graphic.height());
    const QImage image = graphic.empty() ? QImage() : graphic.toImage();
    if (settings.target == Target::XYZ)
        writeXYZ(image, size, output, settings);
    else
        writePng(image, size, output);
}

} // namespace Conversion
