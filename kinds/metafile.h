#pragma once

#include "formats/metafile/metafileformat.h"
#include "imaging/graphic.h"

#include <QByteArray>

#include <optional>

// A Windows metafile, enhanced (EMF) or placeable (WMF); the content, not the extension,
// decides which. It keeps what its load found (MetafileFormat::read): the records, the header
// and the frame size in pixels; drawing plays the records (MetafileFormat::play). Its
// transparency query answers true, whatever an image view asks.
class TMetafile : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TMetafile)

public:
    TMetafile();
    ~TMetafile() override;

    int width() const override { return metafile_ ? metafile_->frame.width() : 0; }
    int height() const override { return metafile_ ? metafile_->frame.height() : 0; }
    bool takesViewTransparency() const override { return false; }
    bool enhanced() const { return metafile_ && metafile_->enhanced(); }
    // The file's bytes: the header and every record.
    QByteArray data() const { return metafile_ ? metafile_->data : QByteArray(); }

    // Reads through MetafileFormat::read, raising what it raises; on failure the image keeps
    // what it held.
    void loadFromStream(TStream& stream) override;
    void saveToStream(TStream& stream) const override;
    // Plays the records into rect (MetafileFormat::play).
    void draw(QPainter& painter, const QRect& rect) override;

private:
    // Nothing before a load.
    std::optional<LoadedMetafile> metafile_;
};
