#include "formatmodules.h"

#include "fileformats.h"
#include "imagingtext.h"
#include "jpegimage.h"
#include "pngobject.h"

JpegFormatModule::JpegFormatModule()
{
    const QString description = QString::fromUtf8(ImagingText::JpegDescription);
    fileFormats().add(QStringLiteral("jpeg"), description, TJPEGImage::staticClass());
    fileFormats().add(QStringLiteral("jpg"), description, TJPEGImage::staticClass());
}

JpegFormatModule::~JpegFormatModule()
{
    fileFormats().remove(TJPEGImage::staticClass());
}

PngFormatModule::PngFormatModule()
{
    fileFormats().add(QStringLiteral("PNG"), QString::fromUtf8(ImagingText::PngDescription), TPNGObject::staticClass());
}

PngFormatModule::~PngFormatModule()
{
    fileFormats().remove(TPNGObject::staticClass());
}
