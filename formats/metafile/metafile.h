#pragma once

#include "formats/metafile/emfreader.h"
#include "formats/metafile/wmfreader.h"
#include "imaging/graphic.h"

#include <QByteArray>

#include <variant>

// A Windows metafile, enhanced (EMF) or placeable (WMF); the content, not the extension,
// decides which. It keeps the records, the header its load checked and its frame size in
// pixels; drawing plays the records
// (EmfPlayer, WmfPlayer) with the frame mapped onto the rectangle shrunk by one pixel right and
// bottom, aliased, leaving every pixel the records do not draw as it was. Its transparency
// query answers true, whatever an image view asks.
class TMetafile : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TMetafile)

public:
    TMetafile();
    ~TMetafile() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool takesViewTransparency() const override { return false; }
    bool enhanced() const { return std::holds_alternative<EmfReader::Header>(header_); }
    // The file's bytes: the header and every record.
    const QByteArray& data() const { return data_; }

    // Anything but a well-formed EMF or placeable WMF (EmfReader::check, WmfReader::check)
    // raises EInvalidGraphic "Metadatei ist ungültig"; a frame of which either side lies beyond
    // ImageLimits::MaxSidePx raises EOutOfResources. The frame's area is not bounded: nothing is
    // allocated by it here, and toImage() allocates through ImageLimits.
    void loadFromStream(TStream& stream) override;
    void saveToStream(TStream& stream) const override;
    // Plays the records into rect, clipped to it. A record that makes no sense is skipped and
    // raises nothing; a rectangle narrower or lower than 2 pixels gets nothing.
    void draw(QPainter& painter, const QRect& rect) override;

private:
    QByteArray data_;
    // What the load's check found, handed to the player so that drawing checks nothing again;
    // nothing before a load.
    std::variant<std::monostate, EmfReader::Header, WmfReader::Header> header_;
    int width_ = 0;
    int height_ = 0;
};
