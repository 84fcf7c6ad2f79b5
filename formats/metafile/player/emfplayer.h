#pragma once

#include "formats/metafile/emfreader.h"

#include <QRect>
#include <QRectF>

class QPainter;

// Plays an enhanced metafile (EMF) over a QPainter: its frame (rclFrame in 0.01 mm, taken to
// the reference device's pixels; the bounds when the frame is empty) is mapped onto frame, and
// the records draw through their world transform, mapping mode, window and viewport. Records it
// does not know, and records whose fields run out of the record or out of MetaLimits, are
// skipped.
namespace EmfPlayer {

// bytes: a metafile that EmfReader::check() accepted, header what that check read from it; the
// records are not checked again. Drawing is clipped to clipRect.
void play(const EmfReader::Header& header, const uchar* bytes, QPainter& painter, const QRectF& frame,
          const QRect& clipRect);

} // namespace EmfPlayer
