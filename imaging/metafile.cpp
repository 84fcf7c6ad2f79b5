#include "metafile.h"

#include "stream.h"

#include <QPainter>

const TGraphicClass& TMetafile::staticClass()
{
    static const TGraphicClass graphicClass("TMetafile", &TGraphic::staticClass(),
                                            [] { return std::unique_ptr<TGraphic>(new TMetafile); });
    return graphicClass;
}

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;
void TMetafile::loadFromStream(TStream&) {}
void TMetafile::saveToStream(TStream&) const {}
void TMetafile::draw(QPainter&, const QRect&) {}
