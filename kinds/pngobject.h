#pragma once

#include "imaging/graphic.h"
#include "raster/rasterimage.h"

#include <QImage>

// A PNG image with its transparency taken from the file alone (PngFormat::read): a tRNS colour
// (grey or RGB) or a single non-opaque palette entry is left out; other palette alpha and alpha
// channels blend; anything else is opaque.
class TPNGObject : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TPNGObject)

public:
    TPNGObject();
    ~TPNGObject() override;

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    bool transparent() const override { return transparency_ != Transparency::None; }
    Transparency transparency() const { return transparency_; }
    // The decoded pixels: Format_RGB32 when opaque, Format_ARGB32 otherwise (alpha 0 for the
    // left-out colour or entry).
    const QImage& image() const { return image_; }

    // Reads the file from the stream's position to its end through the PNG codec, in colours,
    // raising what it raises: EPNGError with the PNG reader's message for each fault of the file,
    // EOutOfResources for an image or file beyond ImageLimits. On failure the object keeps
    // what it held.
    void loadFromStream(TStream& stream) override;
    // Writes the pixels through the PNG codec (8 bits per channel, with alpha when not opaque).
    void saveToStream(TStream& stream) const override;
    void draw(QPainter& painter, const QRect& rect) override;
    QImage toImage() override { return image_.convertToFormat(QImage::Format_ARGB32); }

private:
    QImage image_;
    Transparency transparency_ = Transparency::None;
};
