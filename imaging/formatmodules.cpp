#include "formatmodules.h"

#include "fileformats.h"
#include "imagingtext.h"
#include "jpegimage.h"
#include "pngobject.h"

FormatModule::FormatModule(const TGraphicClass& graphicClass, std::initializer_list<Format> formats)
    : graphicClass_(graphicClass)
{
    for (const Format& format : formats)
        fileFormats().add(QString::fromUtf8(format.extension), QString::fromUtf8(format.description), graphicClass_);
}

FormatModule::~FormatModule()
{
    fileFormats().remove(graphicClass_);
}

FormatModule jpegFormatModule()
{
    return FormatModule(TJPEGImage::staticClass(),
                        {{"jpeg", ImagingText::JpegDescription}, {"jpg", ImagingText::JpegDescription}});
}

FormatModule pngFormatModule()
{
    return FormatModule(TPNGObject::staticClass(), {{"PNG", ImagingText::PngDescription}});
}
