#include "formats/codectable.h"

#include "formats/bmp/bitmap.h"
#include "formats/bmp/bmpcodec.h"
#include "formats/ico/icocodec.h"
#include "formats/ico/icon.h"
#include "formats/jpeg/jpegcodec.h"
#include "formats/jpeg/jpegimage.h"
#include "formats/metafile/metafile.h"
#include "formats/metafile/metafilecodec.h"
#include "formats/png/pngcodec.h"
#include "formats/png/pngobject.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzimage.h"
#include "imaging/fileformats.h"
#include "imaging/imagingfaults.h"
#include "platform/exceptions.h"
#include "platform/filestream.h"

namespace CodecTable {

namespace {

using Name = RegistryName;

constexpr Name WmfNames[] = {{"wmf", "Metadateien"}};
constexpr Name EmfNames[] = {{"emf", "Erweiterte Metadateien"}};
constexpr Name IcoNames[] = {{"ico", "Symbole"}};
constexpr Name BmpNames[] = {{"bmp", "Bitmaps"}};
constexpr Name JpegNames[] = {{"jpeg", "JPEG-Grafikdatei"}, {"jpg", "JPEG-Grafikdatei"}};
constexpr Name PngNames[] = {{"PNG", "Portable Network Graphics"}};
constexpr Name XyzNames[] = {{"XYZ", "ASCII XYZ image format"}};

const Entry Entries[] = {
    {WmfCodec, &TMetafile::staticClass, WmfNames, true},
    {EmfCodec, &TMetafile::staticClass, EmfNames, true},
    {IcoCodec, &TIcon::staticClass, IcoNames, true},
    {BmpCodec, &TBitmap::staticClass, BmpNames, true},
    {JpegCodec, &TJPEGImage::staticClass, JpegNames, false},
    {PngCodec, &TPNGObject::staticClass, PngNames, false},
    {XyzCodec, &TXYZImage::staticClass, XyzNames, false},
};

} // namespace

std::span<const Entry> entries()
{
    return Entries;
}

const Codec* byContent(QByteArrayView head)
{
    for (const Entry& entry : Entries) {
        if (entry.codec.matches(head))
            return &entry.codec;
    }
    return nullptr;
}

const Codec* byExtension(QStringView extension)
{
    // As the registry looks up: the last entry of an extension wins.
    for (auto entry = std::rbegin(Entries); entry != std::rend(Entries); ++entry) {
        for (const RegistryName& name : entry->names) {
            if (extension.compare(QLatin1StringView(name.extension), Qt::CaseInsensitive) == 0)
                return &entry->codec;
        }
    }
    return nullptr;
}

const Codec* byName(QAnyStringView name)
{
    for (const Entry& entry : Entries) {
        if (QAnyStringView::compare(name, QLatin1StringView(entry.codec.name)) == 0)
            return &entry.codec;
    }
    return nullptr;
}

namespace {

// The codec the stream's next bytes show, the stream left where it was.
const Codec* shownBy(TStream& stream)
{
    const qint64 start = stream.position();
    char head[Codec::SignatureBytes];
    const qint64 got = stream.read(head, sizeof head);
    stream.seek(start, TStream::Origin::Begin);
    return byContent(QByteArrayView(head, std::max<qint64>(got, 0)));
}

} // namespace

const Codec* codecForFile(const QString& fileName)
{
    const Codec* named = byExtension(fileNameExtension(fileName));
    try {
        TFileStream file(fileName, TFileStream::Mode::OpenRead);
        const Codec* shown = shownBy(file);
        return shown ? shown : named;
    } catch (const Exception&) {
        return nullptr;
    }
}

CodecImage readFile(const QString& fileName, CodecForm form, const std::function<void(const Codec&)>& renamed)
{
    const QString extension = fileNameExtension(fileName);
    const Codec* named = byExtension(extension);
    std::optional<TFileStream> file;
    try {
        file.emplace(fileName, TFileStream::Mode::OpenRead);
    } catch (const EFOpenError&) {
        if (!named)
            raiseFault(ImagingFault::UnknownExtension, {extension});
        throw;
    }
    const Codec* shown = shownBy(*file);
    if (!shown && !named)
        raiseFault(ImagingFault::UnknownExtension, {extension});
    if (shown && !shown->hasExtension(extension) && renamed)
        renamed(*shown);
    return (shown ? shown : named)->read(*file, form);
}

std::optional<CodecImage> readStream(TStream& stream, const Codec* fallback, CodecForm form,
                                     const std::function<void(const Codec&)>& renamed)
{
    const Codec* shown = shownBy(stream);
    if (!shown && !fallback)
        return std::nullopt;
    if (shown && fallback && shown != fallback && renamed)
        renamed(*shown);
    return (shown ? shown : fallback)->read(stream, form);
}

} // namespace CodecTable
