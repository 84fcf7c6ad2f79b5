#include "gdkpixbuf/xyzpixbufsave.h"

#include "formats/codectable.h"
#include "gdkpixbuf/pixbuffaults.h"
#include "imaging/imagelimits.h"
#include "pixels/imagecolors.h"
#include "platform/memorystream.h"

#include <QImage>

namespace XYZPixbufSave {

namespace {

constexpr qsizetype PaletteEntries = 256;

} // namespace

int level(const QString& value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 0 || number > 9)
        raiseFault(PixbufFault::BadLevel, {value});
    return number;
}

QByteArray encode(const uchar* pixels, int width, int height, qsizetype rowstride, int channels, int zlibLevel)
{
    QImage colors = ImageLimits::allocate(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* in = pixels + y * rowstride;
        QRgb* out = reinterpret_cast<QRgb*>(colors.scanLine(y));
        for (int x = 0; x < width; ++x, in += channels)
            out[x] = qRgb(in[0], in[1], in[2]);
    }
    if (!ImageColors::firstSeen(colors, PaletteEntries))
        raiseFault(PixbufFault::TooManyColors);

    CodecImage picture;
    picture.size = colors.size();
    picture.pixels = std::move(colors);
    TMemoryStream file;
    CodecTable::byName(u"XYZ")->write(file, picture, {zlibLevel});
    return file.bytes();
}

} // namespace XYZPixbufSave
