/*
 * Reads a picture file into pixels, palette and size, choosing the reader by the file's first
 * bytes and then by its name. read compares the two, reports a mismatch, and sends recognised BMP,
 * PNG and XYZ files to readers that can keep palette indices. readGraphic takes the other kinds
 * and the PNGs that yield no indices. The readers share no state, and each opens the file anew.
 */
#include "tools/inputpicture.h"

#include "formats/bmp/bmpformat.h"
#include "formats/png/pngindices.h"
#include "formats/xyz/xyzreader.h"
#include "imaging/fileformats.h"
#include "imaging/graphic.h"
#include "imaging/imagelimits.h"
#include "imaging/picture.h"
#include "platform/filestream.h"
#include "tools/contentsniffer.h"
#include "tools/convertererrors.h"

#include <QFile>

#include <memory>

namespace InputPicture {

namespace {

QByteArray headOf(const QString& fileName)
{
    // A file that cannot be opened gives an empty head instead of a failure; the reader that opens
    // it next reports the reason.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(ContentSniffer::HeadBytes);
}

// Any other format, through the registry's kind for extension: its pixels as it would hand them
// to a writer of another format.
Picture readGraphic(const QString& fileName, const QString& extension, bool byName)
{
    TPicture picture;
    if (byName) {
        picture.loadFromFile(fileName);
    } else {
        // The name would select the wrong kind here, so the graphic is made from extension, which
        // must be registered: the result of find is used unchecked.
        std::unique_ptr<TGraphic> graphic = fileFormats().find(extension)->create();
        graphic->loadFromFile(fileName);
        picture.setGraphic(std::move(graphic));
    }
    // picture owns the graphic, so this reference is good only while picture lives.
    TGraphic& graphic = *picture.graphic();
    // A metafile's frame may be far larger than any image; the others were bounded when read.
    if (!ImageLimits::fits(graphic.width(), graphic.height()))
        raiseFault(ConverterFault::TooLarge,
                            {graphic.width(), graphic.height(), ImageLimits::MaxPixels, ImageLimits::MaxSidePx});
    Picture result;
    // The size is set even for an empty graphic, whose image stays null.
    result.size = QSize(graphic.width(), graphic.height());
    if (!graphic.empty()) {
        result.image = graphic.toImage();
        if (result.image.format() != QImage::Format_Indexed8)
            result.image = result.image.convertToFormat(QImage::Format_ARGB32);
    }
    return result;
}

Picture readBmp(const QString& fileName)
{
    TFileStream stream(fileName, TFileStream::Mode::OpenRead);
    BmpFormat::Options options;
    options.indices = true;
    options.alpha = true;
    const BmpFormat::Bitmap bitmap = BmpFormat::read(stream, options);
    Picture result;
    result.size = bitmap.image.size();
    // A null image keeps the palette as well, so that a picture with a side of 0 can still pass
    // its colours on.
    if (bitmap.image.isNull() || bitmap.image.format() == QImage::Format_Indexed8)
        result.palette = bitmap.palette;
    result.image = bitmap.image.format() == QImage::Format_Indexed8 || bitmap.image.isNull()
                       ? bitmap.image
                       : bitmap.image.convertToFormat(QImage::Format_ARGB32);
    return result;
}

// The file's palette and indices as they are, not through the image kind, which keeps colours
// for drawing.
Picture readXYZ(const QString& fileName)
{
    TFileStream stream(fileName, TFileStream::Mode::OpenRead);
    XYZReader::Decoded decoded = XYZReader::read(stream, XYZReader::Pixels::Indices);
    Picture result;
    // Taken from the decoded numbers rather than from the image, because a null QImage reports 0
    // by 0 and would lose the other side.
    result.size = QSize(decoded.width, decoded.height);
    result.image = std::move(decoded.image);
    result.palette = std::move(decoded.palette);
    return result;
}

Picture readPng(const QString& fileName, const QString& extension)
{
    TFileStream stream(fileName, TFileStream::Mode::OpenRead);
    QImage indexed = PngIndices::read(stream);
    // Without indices the file is read again from its start as an ordinary graphic. The kind is
    // chosen by extension, not by name, since the file may be a PNG under another name.
    if (indexed.isNull())
        return readGraphic(fileName, extension, false);
    Picture result;
    result.size = indexed.size();
    result.palette = indexed.colorTable();
    result.image = std::move(indexed);
    return result;
}

} // namespace

Picture read(const QString& fileName, const std::function<void(const QString& format)>& renamed)
{
    // Lower case, because it is compared below with lower-case literals.
    const QString named = fileNameExtension(fileName).toLower();
    const std::optional<ContentSniffer::Kind> kind = ContentSniffer::kindOf(headOf(fileName));
    // The bytes overrule the name only when they show a known kind, the name does not already
    // stand for it, and the registry has a reader. A JPEG named photo.jpeg is no mismatch, while a
    // PNG named a.xyz gives extension "png".
    const bool other = kind && !ContentSniffer::extensionNames(named, *kind) && fileFormats().find(kind->extension);
    const QString extension = other ? kind->extension : named;
    // Called without a test for an empty function, so callers must pass one that can be called.
    if (other)
        renamed(kind->name);
    // The index readers need a recognised signature: a file named .bmp whose bytes show no kind
    // goes to readGraphic by its name.
    if (kind && extension == QLatin1String("bmp"))
        return readBmp(fileName);
    if (kind && extension == QLatin1String("png"))
        return readPng(fileName, extension);
    if (kind && extension == QLatin1String("xyz"))
        return readXYZ(fileName);
    // Loading by name is right unless the bytes overruled it; then the kind found by extension is
    // used.
    return readGraphic(fileName, extension, !other);
}

} // namespace InputPicture
