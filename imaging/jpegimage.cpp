/*
 * Builds the TJPEGImage class record once, at the first staticClass() call, with TGraphic's record
 * as parent and a factory for new instances; bitmap() returns the member by reference.
 */
#include "jpegimage.h"

#include "stream.h"

#include <QPainter>

const TGraphicClass& TJPEGImage::staticClass()
{
    static const TGraphicClass graphicClass("TJPEGImage", &TGraphic::staticClass(),
                                            [] { return std::unique_ptr<TGraphic>(new TJPEGImage); });
    return graphicClass;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;
void TJPEGImage::loadFromStream(TStream&) {}
void TJPEGImage::saveToStream(TStream&) const {}
const QImage& TJPEGImage::bitmap() { return bitmap_; }
void TJPEGImage::draw(QPainter&, const QRect&) {}
