/*
 * Builds the TPNGObject class record once, at the first staticClass() call, naming TGraphic's
 * record as parent and supplying a factory that creates new instances.
 */
#include "pngobject.h"

#include "stream.h"

#include <QPainter>

const TGraphicClass& TPNGObject::staticClass()
{
    static const TGraphicClass graphicClass("TPNGObject", &TGraphic::staticClass(),
                                            [] { return std::unique_ptr<TGraphic>(new TPNGObject); });
    return graphicClass;
}

TPNGObject::TPNGObject() = default;
TPNGObject::~TPNGObject() = default;
void TPNGObject::loadFromStream(TStream&) {}
void TPNGObject::saveToStream(TStream&) const {}
void TPNGObject::draw(QPainter&, const QRect&) {}
