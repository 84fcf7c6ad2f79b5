#pragma once

#include "base/bytebuffer.h"
#include "imaging/graphic.h"

#include <QImage>

// An icon read from an ICO file: one of its images, chosen at load, with its AND mask applied.
// It is drawn at its own size with its top-left corner at the rectangle's top-left corner; its
// transparency query answers true, whatever an image view asks.
class TIcon : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TIcon)

public:
    TIcon();
    ~TIcon() override;

    int width() const override;
    int height() const override;
    bool takesViewTransparency() const override { return false; }
    // The chosen image, QImage::Format_ARGB32 with the mask as alpha.
    const QImage& image() const { return image_; }

    // Fewer than 6 bytes raise EReadError; a type field above 1 raises EInvalidGraphic
    // "Ungültiges Symbol".
    void loadFromStream(TStream& stream) override;
    // Writes the file as it was read.
    void saveToStream(TStream& stream) const override;
    void draw(QPainter& painter, const QRect& rect) override;
    QImage toImage() override { return image_; }

private:
    ByteBuffer data_;
    QImage image_;
};
