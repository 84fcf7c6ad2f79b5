/*
 * Holds a picture as a 32-bit QImage beside its palette and a monochrome flag, and describes its
 * class, with a factory, as a child of TGraphic. setImage() replaces all three values together.
 */
#include "bitmap.h"

#include "stream.h"

#include <QPainter>

const TGraphicClass& TBitmap::staticClass()
{
    // Built on the first call and kept from then on, so references to it stay valid.
    static const TGraphicClass graphicClass("TBitmap", &TGraphic::staticClass(),
                                            [] { return std::unique_ptr<TGraphic>(new TBitmap); });
    return graphicClass;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;
int TBitmap::width() const { return image_.width(); }
int TBitmap::height() const { return image_.height(); }
void TBitmap::setSize(int, int) {}
QRgb TBitmap::pixel(int, int) const { return 0; }
void TBitmap::setPixel(int, int, QRgb) {}
void TBitmap::setPalette(QList<QRgb> palette) { palette_ = std::move(palette); }
int TBitmap::nearestPaletteIndex(QRgb) const { return 0; }
QRgb TBitmap::transparentColor() const { return 0; }
void TBitmap::setImage(const QImage& image, QList<QRgb> palette, bool monochrome)
{
    // The conversion drops any colour table, which is why the palette arrives separately.
    image_ = image.convertToFormat(QImage::Format_RGB32);
    palette_ = std::move(palette);
    monochrome_ = monochrome;
    changed();
}
void TBitmap::loadFromStream(TStream&) {}
void TBitmap::saveToStream(TStream&) const {}
void TBitmap::draw(QPainter&, const QRect&) {}
