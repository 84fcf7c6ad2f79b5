/*
 * Supplies what the image kinds share: ancestry tests on class descriptors, file loading and
 * saving, and rasterising, built on the virtual stream and draw methods. The change and progress
 * callbacks run synchronously inside the call that triggers them, and an unset callback is
 * skipped.
 */
#include "imaging/graphic.h"

#include "base/filereplacement.h"
#include "base/filestream.h"
#include "imaging/qtraster.h"
#include "platform/qtpaths.h"

#include <QPainter>

bool TGraphicClass::inheritsFrom(const TGraphicClass& ancestor) const
{
    // Descriptors are compared by address, so a class must have just one; the walk starts at this,
    // so a class inherits from itself.
    for (const TGraphicClass* c = this; c; c = c->parent_) {
        if (c == &ancestor)
            return true;
    }
    return false;
}

std::unique_ptr<TGraphic> TGraphicClass::create() const
{
    return factory_ ? factory_() : nullptr;
}

TGraphic::~TGraphic() = default;

const TGraphicClass& TGraphic::staticClass()
{
    static const TGraphicClass graphicClass("TGraphic", nullptr, nullptr);
    return graphicClass;
}

void TGraphic::setTransparent(bool transparent)
{
    if (transparent == transparentFlag_)
        return;
    transparentFlag_ = transparent;
    changed();
}

void TGraphic::loadFromFile(const QString& fileName)
{
    TFileStream stream(QtPaths::toPath(fileName), TFileStream::Mode::OpenRead);
    loadFromStream(stream);
}

void TGraphic::saveToFile(const QString& fileName) const
{
    FileReplacement file(QtPaths::toPath(fileName));
    saveToStream(file.stream());
    // An exception from saveToStream() skips the commit.
    file.commit();
}

QImage TGraphic::toImage()
{
    if (empty())
        return {};
    QImage image = QtRaster::allocate(width(), height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        draw(painter, image.rect());
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

void TGraphic::changed()
{
    if (onChange)
        onChange(*this);
}

void TGraphic::progress(int percent)
{
    if (onProgress)
        onProgress(*this, percent);
}
