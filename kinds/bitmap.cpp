/*
 * Keeps a bitmap's pixels, size, palette and monochrome flag together and draws them, keyed or
 * opaque. Pixels are either RGB values or palette indices; the operations that write pixels call
 * holdColours() first, so they deal only with 32-bit values. The size is stored apart from the
 * image because a null QImage cannot remember a side of 0. Changes end in contentChanged(), which
 * drops the keyed copy that draw() builds on demand.
 */
#include "kinds/bitmap.h"

#include "base/stream.h"
#include "formats/bmp/bmpcodec.h"
#include "formats/bmp/bmpwriter.h"
#include "imaging/qtraster.h"
#include "imaging/rasterdraw.h"
#include "raster/imagelimits.h"
#include "raster/palettemapper.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

QList<QRgb> atMost256(QList<QRgb> palette)
{
    if (palette.size() > 256)
        palette.resize(256);
    return palette;
}

} // namespace

VISTREL_DEFINE_GRAPHIC_CLASS(TBitmap, TGraphic)

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

int TBitmap::width() const { return size_.width(); }
int TBitmap::height() const { return size_.height(); }

void TBitmap::setSize(int width, int height)
{
    ImageLimits::checkPixels(width, height);
    if (width == this->width() && height == this->height())
        return;
    // Rows are copied below as 4-byte pixels, so indices must be expanded first. A call with the
    // unchanged size has already returned and leaves them as they are.
    holdColours();
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QtRaster::allocate(width, height, QImage::Format_RGB32);
        resized.fill(Qt::black);
        // The overlap stays at the top left: going from 10 x 8 to 6 x 12 keeps 6 columns and 8
        // rows. A bitmap without pixels contributes 0 rows.
        const int keptWidth = std::min(width, image_.width());
        const int keptHeight = std::min(height, image_.height());
        for (int y = 0; y < keptHeight; ++y)
            std::memcpy(resized.scanLine(y), image_.constScanLine(y), size_t(keptWidth) * sizeof(QRgb));
    }
    image_ = std::move(resized);
    size_ = QSize(width, height);
    contentChanged();
}

QRgb TBitmap::pixel(int x, int y) const
{
    if (!image_.valid(x, y))
        return 0;
    // An index is one byte and is looked up in the image's own colour table; otherwise the row
    // holds whole QRgb values.
    if (image_.format() == QImage::Format_Indexed8)
        return image_.color(image_.constScanLine(y)[x]);
    return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
}

void TBitmap::setPixel(int x, int y, QRgb color)
{
    if (!image_.valid(x, y))
        return;
    holdColours();
    // Format_RGB32 expects the top byte to be 0xFF, so 0x00102030 is stored as 0xFF102030.
    // scanLine() detaches first, which leaves copies handed out by image() unchanged.
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = color | ~RGB_MASK;
    contentChanged();
}

void TBitmap::holdColours()
{
    if (image_.format() == QImage::Format_Indexed8)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::setPalette(QList<QRgb> palette)
{
    palette_ = atMost256(std::move(palette));
    contentChanged();
}

int TBitmap::nearestPaletteIndex(QRgb color) const
{
    if (palette_.isEmpty())
        return -1;
    return PaletteMapper::nearest(std::span<const Argb::Color>(palette_.constData(), std::size_t(palette_.size())), color);
}

QRgb TBitmap::transparentColor() const
{
    if (monochrome_)
        return 0xFFFFFFFF;
    // Without pixels this position is outside the image and pixel() gives 0.
    return pixel(0, height() - 1);
}

void TBitmap::setImage(const QImage& image, QList<QRgb> palette, bool monochrome)
{
    image_ = image.convertToFormat(QImage::Format_RGB32);
    size_ = image_.size();
    palette_ = atMost256(std::move(palette));
    monochrome_ = monochrome;
    contentChanged();
}

void TBitmap::setIndexedImage(QImage indexed)
{
    Q_ASSERT(indexed.format() == QImage::Format_Indexed8 && indexed.colorCount() <= 256);
    QList<QRgb> table = indexed.colorTable();
    // Opaque entries make pixel() return the same kind of value for indices as for Format_RGB32.
    for (QRgb& color : table)
        color |= ~RGB_MASK;
    indexed.setColorTable(table);
    image_ = std::move(indexed);
    size_ = image_.size();
    palette_ = std::move(table);
    monochrome_ = false;
    contentChanged();
}

void TBitmap::setEmptyImage(int width, int height, QList<QRgb> palette)
{
    Q_ASSERT(width >= 0 && height >= 0 && (width == 0 || height == 0));
    image_ = QImage();
    size_ = QSize(width, height);
    palette_ = atMost256(std::move(palette));
    monochrome_ = false;
    contentChanged();
}

void TBitmap::loadFromStream(TStream& stream)
{
    // Read into a local, so a failure in the codec leaves the bitmap as it was.
    RasterImage bitmap = BmpCodec.read(stream, CodecForm::Colours);
    // A bitmap has no alpha: a file's alpha channel is not drawn.
    bitmap.reinterpret(PixelLayout::Rgb32);
    // Taken from the picture and not from the QImage, which is null for a 0 x 5 file and would
    // report 0 x 0. Size, palette and depth are read before the picture is moved from below.
    size_ = QSize(bitmap.width(), bitmap.height());
    palette_ = atMost256(QList<QRgb>(bitmap.palette.begin(), bitmap.palette.end()));
    monochrome_ = bitmap.bitsPerPixel == 1;
    image_ = QtRaster::toQImage(std::move(bitmap));
    contentChanged();
}

void TBitmap::saveToStream(TStream& stream) const
{
    // The view may borrow image_'s pixels, which stay in place until the write is done.
    const std::vector<unsigned char> bytes = BmpWriter::write(
        QtRaster::view(image_), std::span<const Argb::Color>(palette_.constData(), std::size_t(palette_.size())),
        monochrome_);
    stream.writeBuffer(bytes.data(), std::int64_t(bytes.size()));
}

void TBitmap::draw(QPainter& painter, const QRect& rect)
{
    if (image_.isNull())
        return;
    if (!transparent()) {
        RasterDraw::drawNearest(painter, rect, image_);
        return;
    }
    // Built once and reused by later drawings; the key colour is read from the current pixels at
    // that moment.
    if (keyed_.isNull())
        keyed_ = RasterDraw::withColorKey(image_, transparentColor());
    RasterDraw::drawNearest(painter, rect, keyed_);
}

void TBitmap::contentChanged()
{
    // Cleared before the signal, because a listener may draw at once and would otherwise get the
    // old pixels.
    keyed_ = QImage();
    changed();
}
