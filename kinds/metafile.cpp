/*
 * Holds the result of MetafileFormat::read and hands it to MetafileFormat::play for drawing;
 * saving writes the stored bytes.
 */
#include "kinds/metafile.h"

#include "base/stream.h"

VISTREL_DEFINE_GRAPHIC_CLASS(TMetafile, TGraphic)

TMetafile::TMetafile()
{
    setTransparent(true);
}

TMetafile::~TMetafile() = default;

void TMetafile::loadFromStream(TStream& stream)
{
    metafile_ = MetafileFormat::read(stream);
    changed();
}

void TMetafile::saveToStream(TStream& stream) const
{
    // Before the first load nothing is written and the stream stays untouched.
    if (metafile_)
        stream.writeBuffer(metafile_->data.constData(), metafile_->data.size());
}

void TMetafile::draw(QPainter& painter, const QRect& rect)
{
    if (metafile_)
        MetafileFormat::play(*metafile_, painter, rect);
}
