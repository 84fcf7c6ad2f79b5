#include "kinds/standardformats.h"

#include "formats/bmp/bmpcodec.h"
#include "formats/codectable.h"
#include "formats/ico/icocodec.h"
#include "formats/jpeg/jpegcodec.h"
#include "formats/metafile/metafileplayer.h"
#include "formats/metafilecodecs.h"
#include "formats/metafileplayers.h"
#include "formats/png/pngcodec.h"
#include "formats/xyz/xyzcodec.h"
#include "imaging/fileformats.h"
#include "kinds/bitmap.h"
#include "kinds/icon.h"
#include "kinds/jpegimage.h"
#include "kinds/metafile.h"
#include "kinds/pngobject.h"
#include "kinds/xyzimage.h"

#include <span>

namespace {

// The image kind the window makes for each codec's files.
struct Kind {
    const Codec& codec;
    const TGraphicClass& (*graphicClass)();
};

const Kind Kinds[] = {
    {WmfCodec, &TMetafile::staticClass},  {EmfCodec, &TMetafile::staticClass}, {IcoCodec, &TIcon::staticClass},
    {BmpCodec, &TBitmap::staticClass},    {JpegCodec, &TJPEGImage::staticClass},
    {PngCodec, &TPNGObject::staticClass}, {XyzCodec, &TXYZImage::staticClass},
};

const TGraphicClass& kindOf(const Codec& codec)
{
    for (const Kind& kind : Kinds) {
        if (&kind.codec == &codec)
            return kind.graphicClass();
    }
    return TBitmap::staticClass();
}

void registerEntry(const CodecTable::Entry& entry)
{
    for (const CodecTable::RegistryName& name : entry.names)
        fileFormats().add(QString::fromUtf8(name.extension), QString::fromUtf8(name.description), kindOf(entry.codec));
}

} // namespace

StandardFormats::StandardFormats()
{
    // The built-in entries once per process, like the registry they belong to; the window
    // carries the metafile player, which the codec table would otherwise load.
    static const bool builtIn = [] {
        MetafilePlayers::use(*vistrel_metafile_player());
        for (const CodecTable::Entry& entry : CodecTable::entries()) {
            if (entry.builtIn)
                registerEntry(entry);
        }
        return true;
    }();
    (void)builtIn;
    for (const CodecTable::Entry& entry : CodecTable::entries()) {
        if (!entry.builtIn)
            registerEntry(entry);
    }
}

StandardFormats::~StandardFormats()
{
    // In reverse order; clang 14 cannot compile std::views::reverse over libstdc++ 12's span.
    const std::span<const CodecTable::Entry> entries = CodecTable::entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->builtIn)
            fileFormats().remove(kindOf(entry->codec));
    }
}
