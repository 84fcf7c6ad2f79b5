/*
 * Owns one graphic and passes its change and progress reports on to the picture's own callbacks.
 * Loading picks a class by extension, fills a new graphic and hands it to setGraphic(), which
 * replaces the old one and signals once.
 */
#include "imaging/picture.h"

#include "base/filestream.h"
#include "imaging/fileformats.h"
#include "imaging/graphic.h"
#include "platform/qtpaths.h"
#include "raster/imagingfaults.h"

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::setGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    if (graphic_) {
        // The callback keeps this picture's address, so the picture must stay where it is while it
        // owns the graphic.
        graphic_->onChange = [this](TGraphic&) { graphicChanged(); };
        forwardProgress(*graphic_);
    }
    graphicChanged();
}

int TPicture::width() const
{
    return graphic_ ? graphic_->width() : 0;
}

int TPicture::height() const
{
    return graphic_ ? graphic_->height() : 0;
}

void TPicture::loadFromFile(const QString& fileName)
{
    loadFromFile(fileName, fileFormats());
}

void TPicture::loadFromFile(const QString& fileName, const TFileFormatsList& formats)
{
    const QString extension = fileNameExtension(fileName);
    const TGraphicClass* graphicClass = formats.find(extension);
    if (!graphicClass)
        raiseFault(ImagingFault::UnknownExtension, {extension.toStdString()});

    std::unique_ptr<TGraphic> loaded = graphicClass->create();
    // Connected before reading, so progress arrives during the load; onChange is connected later,
    // in setGraphic().
    forwardProgress(*loaded);
    {
        // The inner block closes the file before the change is signalled.
        TFileStream stream(QtPaths::toPath(fileName), TFileStream::Mode::OpenRead);
        loaded->loadFromStream(stream);
    }
    setGraphic(std::move(loaded));
}

void TPicture::forwardProgress(TGraphic& graphic)
{
    graphic.onProgress = [this](TGraphic&, int percent) {
        if (onProgress)
            onProgress(percent);
    };
}

void TPicture::graphicChanged()
{
    if (onChange)
        onChange();
}
