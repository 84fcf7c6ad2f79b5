/*
 * Registers formats in list order, so an extension given twice resolves to its later entry;
 * graphicClass is kept by reference and must outlive the module.
 */
#include "imaging/formatmodules.h"

#include "imaging/fileformats.h"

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
