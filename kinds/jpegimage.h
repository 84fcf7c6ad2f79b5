#pragma once

#include "base/bytebuffer.h"
#include "formats/jpeg/jpegcodec.h"
#include "imaging/graphic.h"

#include <QImage>

// A JPEG image: the file is read whole at load and its header decoded; the pixels are decoded
// at the first drawing and kept (both through the JPEG codec's steps). Always drawn opaque.
class TJPEGImage : public TGraphic {
    VISTREL_GRAPHIC_CLASS(TJPEGImage)

public:
    TJPEGImage();
    ~TJPEGImage() override;

    int width() const override { return width_; }
    int height() const override { return height_; }

    // A zero-length stream gives an empty image; a header the decoder refuses raises EJPEG, a
    // size beyond ImageLimits EOutOfResources.
    void loadFromStream(TStream& stream) override;
    void saveToStream(TStream& stream) const override;

    // The decoded pixels (QImage::Format_RGB32), decoded at the first call. A decoding error,
    // or a picture part of which has no data in the file (JpegDecoder::decode), raises EJPEG
    // once; afterwards the image is null and nothing is drawn.
    const QImage& bitmap();
    void draw(QPainter& painter, const QRect& rect) override;
    // The decoded pixels, opaque; raises as bitmap() does.
    QImage toImage() override { return bitmap().convertToFormat(QImage::Format_ARGB32); }

private:
    ByteBuffer data_;
    QImage bitmap_;
    bool decodeTried_ = false;
    int width_ = 0;
    int height_ = 0;
};
