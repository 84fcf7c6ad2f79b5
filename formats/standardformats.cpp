#include "formats/standardformats.h"

#include "formats/bmp/bitmap.h"
#include "formats/ico/icon.h"
#include "formats/jpeg/jpegimage.h"
#include "formats/metafile/metafile.h"
#include "formats/png/pngobject.h"
#include "formats/xyz/xyzimage.h"
#include "imaging/fileformats.h"

namespace {

// The descriptions, as stored.
constexpr char WmfDescription[] = "Metadateien";
constexpr char EmfDescription[] = "Erweiterte Metadateien";
constexpr char IcoDescription[] = "Symbole";
constexpr char BmpDescription[] = "Bitmaps";
constexpr char JpegDescription[] = "JPEG-Grafikdatei";
constexpr char PngDescription[] = "Portable Network Graphics";
constexpr char XyzDescription[] = "ASCII XYZ image format";

void registerBuiltIn()
{
    TFileFormatsList& list = fileFormats();
    list.add(QStringLiteral("wmf"), QString::fromUtf8(WmfDescription), TMetafile::staticClass());
    list.add(QStringLiteral("emf"), QString::fromUtf8(EmfDescription), TMetafile::staticClass());
    list.add(QStringLiteral("ico"), QString::fromUtf8(IcoDescription), TIcon::staticClass());
    list.add(QStringLiteral("bmp"), QString::fromUtf8(BmpDescription), TBitmap::staticClass());
}

} // namespace

StandardFormats::BuiltIn::BuiltIn()
{
    // Once per process, like the registry they belong to.
    static const bool registered = (registerBuiltIn(), true);
    (void)registered;
}

StandardFormats::StandardFormats()
    : jpeg_(TJPEGImage::staticClass(), {{"jpeg", JpegDescription}, {"jpg", JpegDescription}})
    , png_(TPNGObject::staticClass(), {{"PNG", PngDescription}})
    , xyz_(TXYZImage::staticClass(), {{"XYZ", XyzDescription}})
{
}
