#pragma once

#include "base/compressionstream.h"
#include "kinds/bitmap.h"

// A bitmap read from and written as an XYZ file through the XYZ codec. As read it holds the
// file's palette and each pixel's index, one byte a pixel (TBitmap::setIndexedImage); it is
// always drawn with its transparent colour (the bottom-left pixel's) left out, whatever its
// transparency flag says.
class TXYZImage : public TBitmap {
    VISTREL_GRAPHIC_CLASS(TXYZImage)

public:
    // The level the writer compresses at; none (zlib 0) unless changed.
    TCompressionLevel CompressionLevel = TCompressionLevel::None;

    bool transparent() const override { return true; }
    // Takes the file's size, a side of 0 included (a 0 x 5 file gives a 0 x 5 image without
    // pixels), its palette and its indices. Raises what XYZReader::read raises; on failure the
    // image keeps what it held.
    void loadFromStream(TStream& stream) override;
    // Writes the image's size, its palette and its pixels: a bitmap of indices as they are,
    // one of RGB values each as the nearest palette entry (XYZWriter::write). Raises what the
    // XYZ writer raises.
    void saveToStream(TStream& stream) const override;
    // The pixels as palette indices: Format_Indexed8 with the 256 palette entries as its colour
    // table; the indices as read for an image read from a file, otherwise each pixel the
    // nearest entry of its colour; a null image when a side is 0.
    QImage toImage() override;
};
