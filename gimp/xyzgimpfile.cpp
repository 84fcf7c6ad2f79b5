#include "gimp/xyzgimpfile.h"

#include "formats/codectable.h"
#include "gimp/gimpfaults.h"
#include "imaging/imagelimits.h"
#include "pixels/imagecolors.h"
#include "platform/filereplacement.h"
#include "platform/filestream.h"
#include "platform/memorystream.h"

#include <QHash>
#include <QList>
#include <QRgb>

#include <cstring>

namespace XYZGimpFile {

namespace {

constexpr int PaletteEntries = 256;

const Codec& xyz()
{
    static const Codec& codec = *CodecTable::byName(u"XYZ");
    return codec;
}

int bytesPerPixel(const Layer& layer)
{
    return (layer.indexed ? 1 : 3) + (layer.alpha ? 1 : 0);
}

// The alpha of pixel i of the layer (255 without an alpha channel).
uchar alphaAt(const Layer& layer, qsizetype i)
{
    return layer.alpha ? uchar(layer.pixels[i * bytesPerPixel(layer) + bytesPerPixel(layer) - 1]) : 255;
}

bool transparentAt(const Layer& layer, qsizetype i)
{
    return ImageColors::transparentAlpha(qRgba(0, 0, 0, alphaAt(layer, i)));
}

// Whether some pixel is less than fully opaque (every), or less than half opaque.
bool anyAlphaBelow(const Layer& layer, uchar alpha)
{
    const qsizetype count = qsizetype(layer.width) * layer.height;
    for (qsizetype i = 0; layer.alpha && i < count; ++i) {
        if (alphaAt(layer, i) < alpha)
            return true;
    }
    return false;
}

// An opaque colour that is not among used: magenta when it is free, otherwise the first free
// one counting up from black. used holds at most 255 colours, so one is always free.
QRgb unusedColor(const QHash<QRgb, int>& used)
{
    const QRgb magenta = qRgb(255, 0, 255);
    if (!used.contains(magenta))
        return magenta;
    for (QRgb c = qRgb(0, 0, 0);; ++c) {
        if (!used.contains(c))
            return c;
    }
}

QImage fromIndices(const Layer& layer, bool transparentAtZero)
{
    QImage indexed = ImageLimits::allocate(layer.width, layer.height, QImage::Format_Indexed8);
    QList<QRgb> colormap;
    const auto* map = reinterpret_cast<const uchar*>(layer.colormap.constData());
    for (qsizetype i = 0; i + 2 < layer.colormap.size() && colormap.size() < PaletteEntries; i += 3)
        colormap.append(qRgb(map[i], map[i + 1], map[i + 2]));
    const int step = bytesPerPixel(layer);
    const auto* pixels = reinterpret_cast<const uchar*>(layer.pixels.constData());
    for (int y = 0; y < layer.height; ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < layer.width; ++x) {
            const qsizetype i = qsizetype(y) * layer.width + x;
            line[x] = transparentAtZero && transparentAt(layer, i) ? 0 : pixels[i * step];
        }
    }
    indexed.setColorTable(colormap);
    return indexed;
}

QImage fromColors(const Layer& layer, bool transparentAtZero)
{
    QImage indexed = ImageLimits::allocate(layer.width, layer.height, QImage::Format_Indexed8);
    const int first = transparentAtZero ? 1 : 0;
    QHash<QRgb, int> entries;
    QList<QRgb> palette(first, 0);
    const int step = bytesPerPixel(layer);
    const auto* pixels = reinterpret_cast<const uchar*>(layer.pixels.constData());
    for (int y = 0; y < layer.height; ++y) {
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < layer.width; ++x) {
            const qsizetype i = qsizetype(y) * layer.width + x;
            if (transparentAtZero && transparentAt(layer, i)) {
                line[x] = 0;
                continue;
            }
            const uchar* p = pixels + i * step;
            const QRgb color = qRgb(p[0], p[1], p[2]);
            auto entry = entries.constFind(color);
            if (entry == entries.constEnd()) {
                if (palette.size() == PaletteEntries)
                    raiseFault(transparentAtZero ? GimpFault::TooManyColorsWithAlpha : GimpFault::TooManyColors);
                entry = entries.insert(color, int(palette.size()));
                palette.append(color);
            }
            line[x] = uchar(*entry);
        }
    }
    if (transparentAtZero)
        palette[0] = unusedColor(entries);
    indexed.setColorTable(palette);
    return indexed;
}

} // namespace

Opened open(const QString& fileName)
{
    TFileStream file(fileName, TFileStream::Mode::OpenRead);
    const CodecImage picture = xyz().read(file, CodecForm::Stored);
    if (picture.pixels.isNull())
        raiseFault(GimpFault::NoPixels);
    Opened opened;
    opened.width = picture.size.width();
    opened.height = picture.size.height();
    for (QRgb color : picture.palette)
        opened.colormap.append(char(qRed(color))).append(char(qGreen(color))).append(char(qBlue(color)));
    opened.indices.resize(qsizetype(opened.width) * opened.height);
    for (int y = 0; y < opened.height; ++y)
        std::memcpy(opened.indices.data() + qsizetype(y) * opened.width, picture.pixels.constScanLine(y),
                    size_t(opened.width));
    return opened;
}

QImage indexedPicture(const Layer& layer, Transparency transparency)
{
    if (transparency == Transparency::Refuse && anyAlphaBelow(layer, 255))
        raiseFault(GimpFault::TransparentPixels);
    const bool transparentAtZero = transparency == Transparency::IndexZero && anyAlphaBelow(layer, 128);
    return layer.indexed ? fromIndices(layer, transparentAtZero) : fromColors(layer, transparentAtZero);
}

QByteArray encode(const Layer& layer, const Settings& settings)
{
    CodecImage picture;
    picture.size = QSize(layer.width, layer.height);
    picture.pixels = indexedPicture(layer, settings.transparency);
    TMemoryStream file;
    xyz().write(file, picture, {settings.zlibLevel});
    return file.bytes();
}

void save(const QString& fileName, const Layer& layer, const Settings& settings)
{
    const QByteArray bytes = encode(layer, settings);
    FileReplacement file(fileName);
    file.stream().writeBuffer(bytes.constData(), bytes.size());
    file.commit();
}

} // namespace XYZGimpFile
