#pragma once

#include "formats/metafile/emfreader.h"
#include "formats/metafile/wmfreader.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <variant>

class QPainter;
class TStream;

// A Windows metafile, enhanced (EMF) or placeable (WMF), as its load found it: the file's bytes,
// the header its check found (so that playing checks nothing again) and its frame in pixels.
struct LoadedMetafile {
    QByteArray data;
    std::variant<EmfReader::Header, WmfReader::Header> header;
    QSize frame;

    bool enhanced() const { return std::holds_alternative<EmfReader::Header>(header); }
};

// Reading and playing metafiles; the content, not the extension, decides which kind a file is.
namespace MetafileFormat {

// Reads the file the stream holds from its position to its end. Anything but a well-formed EMF
// or placeable WMF (EmfReader::check, WmfReader::check) raises EInvalidGraphic "Metadatei ist
// ungültig"; a frame of which either side lies beyond ImageLimits::MaxSidePx raises
// EOutOfResources. The frame's area is not bounded: nothing is allocated by it here.
LoadedMetafile read(TStream& stream);
// The same for the file's bytes.
LoadedMetafile read(QByteArray data);

// Plays the records into rect (the painter's device coordinates), clipped to it, with the frame
// mapped onto the rectangle shrunk by one pixel right and bottom, aliased, leaving every pixel
// the records do not draw as it was. A record that makes no sense is skipped and raises
// nothing; a rectangle narrower or lower than 2 pixels gets nothing.
void play(const LoadedMetafile& metafile, QPainter& painter, const QRect& rect);

// The metafile played at its frame's size over full transparency, Format_ARGB32; a null image
// for a frame with a side of 0. A frame beyond ImageLimits raises EImageTooLarge naming it.
QImage render(const LoadedMetafile& metafile);

} // namespace MetafileFormat
