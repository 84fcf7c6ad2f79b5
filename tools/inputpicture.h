#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>

#include <functional>

// Reads a picture for conversion: the format its bytes show (a PNG named .xyz is read as PNG),
// the name's extension when the bytes show none we know, and the pixels in the form they came
// in: indexed pictures as their palette and indices, others with their alpha.
namespace InputPicture {

struct Picture {
    // Format_Indexed8 for an indexed input (an XYZ file, a palette PNG, a BMP of 8 bits or
    // fewer): its colour table is the file's palette in the file's order (at most 256 entries,
    // with their alpha where the file gives one) and each pixel the file's index. Otherwise
    // Format_ARGB32 with the picture's own transparency. Null when a side is 0.
    QImage image;
    // The file's palette in its order, for an indexed input (also when a side is 0); empty
    // for the others.
    QList<QRgb> palette;
    QSize size;
};

// Raises the reader's failure with its own message, as the window would for that format:
// EInvalidGraphic "Unbekannte Bilddateierweiterung (.%s)" for a name whose extension no format
// has and whose bytes show none, EFOpenError, or what the format's reader raises; and
// EImageTooLarge for a metafile frame beyond ImageLimits. Safe to call from several threads
// once the formats are registered. When the bytes are of another format than the name says,
// renamed is told that format's name ("PNG") before it is read.
Picture read(const QString& fileName, const std::function<void(const QString& format)>& renamed);

} // namespace InputPicture
