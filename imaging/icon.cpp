/*
 * Describes the icon class with TGraphic as its parent and a factory for empty instances. Its size
 * comes from image_, so a null image makes the icon empty.
 */
#include "icon.h"

#include "stream.h"

#include <QPainter>

const TGraphicClass& TIcon::staticClass()
{
    static const TGraphicClass graphicClass("TIcon", &TGraphic::staticClass(),
                                            [] { return std::unique_ptr<TGraphic>(new TIcon); });
    return graphicClass;
}

TIcon::TIcon() = default;
TIcon::~TIcon() = default;
int TIcon::width() const { return image_.width(); }
int TIcon::height() const { return image_.height(); }
void TIcon::loadFromStream(TStream&) {}
void TIcon::saveToStream(TStream&) const {}
void TIcon::draw(QPainter&, const QRect&) {}
