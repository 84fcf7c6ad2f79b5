#pragma once

#include "imaging/graphic.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

// A raster image: pixels as RGB values (held as QImage::Format_RGB32, or as palette indices in
// Format_Indexed8 for a bitmap given them by setIndexedImage()), an optional palette of up to
// 256 entries and a transparent colour, the pixel at column 0 of the bottom row (white for a
// monochrome bitmap). Reads and writes BMP files through the BMP codec; draws scaled by whole
// rows and columns, with the transparent colour left out when its transparency query answers
// true.
class TBitmap : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TBitmap)

public:
    TBitmap();
    ~TBitmap() override;

    // The size as set or read; a bitmap with a side of 0 holds no pixels but keeps its other side
    // (a 0 x 5 bitmap reports 0 x 5, and empty()).
    int width() const override;
    int height() const override;
    // New pixels are black. Raises EOutOfResources beyond the bounds of ImageLimits.
    void setSize(int width, int height);

    // Single pixels as RGB values (alpha ignored); outside the image 0 is read and nothing set.
    QRgb pixel(int x, int y) const;
    void setPixel(int x, int y, QRgb color);

    // At most 256 entries; empty when the bitmap has none.
    const QList<QRgb>& palette() const { return palette_; }
    void setPalette(QList<QRgb> palette);
    // The index of the palette entry nearest to color (least squared distance, first wins);
    // -1 without a palette.
    int nearestPaletteIndex(QRgb color) const;

    bool monochrome() const { return monochrome_; }
    QRgb transparentColor() const;

    // All pixels at once as held: Format_RGB32, or Format_Indexed8 whose colour table is the
    // palette for a bitmap of indices (null when a side is 0). setImage takes any format and
    // converts it to RGB values; the bitmap takes the image's size.
    const QImage& image() const { return image_; }
    void setImage(const QImage& image, QList<QRgb> palette = {}, bool monochrome = false);
    // Holds indexed's pixels as they are, one byte each: indexed is Format_Indexed8 and its
    // colour table (at most 256 entries, made opaque) becomes the palette. Setting a pixel or
    // the size turns the bitmap into RGB values.
    void setIndexedImage(QImage indexed);
    // No pixels, the size width x height of which a side is 0 (a file's size kept as it gives
    // it), and the palette; changes once.
    void setEmptyImage(int width, int height, QList<QRgb> palette);

    // BMP, in colours, a file's alpha dropped: 0 bytes give an empty 0 x 0 bitmap; 1 to 13 bytes
    // raise EReadError; 14 or more without "BM" raise EInvalidGraphic "Bitmap ist ungültig";
    // pixel data shorter than the header promises raises EReadError.
    void loadFromStream(TStream& stream) override;
    void saveToStream(TStream& stream) const override;
    void draw(QPainter& painter, const QRect& rect) override;
    // The pixels as stored, opaque: no colour is keyed out.
    QImage toImage() override { return image_.convertToFormat(QImage::Format_ARGB32); }

private:
    // Drops the cached keyed copy and signals the change.
    void contentChanged();
    // Turns a bitmap of indices into one of RGB values.
    void holdColours();

    QImage image_;
    // image_'s size, or the size of a bitmap without pixels.
    QSize size_{0, 0};
    QList<QRgb> palette_;
    bool monochrome_ = false;
    // The pixels with the transparent colour left out, made at the first transparent drawing
    // and kept until the pixels or the palette change.
    QImage keyed_;
};
