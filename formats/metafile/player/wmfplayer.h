#pragma once

#include "formats/metafile/wmfreader.h"

#include <QRect>
#include <QRectF>

class QPainter;

// Plays a placeable Windows metafile (WMF) over a QPainter. The metafile's window (at first its
// bounding box; then as its SETWINDOWORG and SETWINDOWEXT records set it) is mapped onto frame,
// as the system plays a placeable metafile into a picture frame; the mapping mode and the
// viewport records do not move it. Records it does not know, and records whose fields run out
// of the record or out of MetaLimits, are skipped.
namespace WmfPlayer {

// bytes: the size bytes of a metafile that WmfReader::check() accepted, header what that check
// read from it; the records are not checked again. Drawing is clipped to clipRect.
void play(const WmfReader::Header& header, const uchar* bytes, qint64 size, QPainter& painter, const QRectF& frame,
          const QRect& clipRect);

} // namespace WmfPlayer
