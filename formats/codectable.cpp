/*
 * Picks a codec for a file, a stream or a name, and reads through it. All lookups walk one
 * constant array, from the front by content or name and from the back by extension. The reading
 * functions peek at the first bytes, rewind, and let the content decide; the file name's codec or
 * the caller's fallback is used only when no signature matches. A callback reports a disagreement
 * before decoding starts.
 */
#include "formats/codectable.h"

#include "base/filepaths.h"
#include "base/filestream.h"
#include "base/platformfaults.h"
#include "formats/bmp/bmpcodec.h"
#include "formats/ico/icocodec.h"
#include "formats/jpeg/jpegcodec.h"
#include "formats/metafilecodecs.h"
#include "formats/png/pngcodec.h"
#include "formats/xyz/xyzcodec.h"
#include "raster/imagingfaults.h"

#include <algorithm>
#include <iterator>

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

// The order is part of the behaviour: the first entry whose signature matches wins, while for an
// extension listed twice the later entry does.
const Entry Entries[] = {
    {WmfCodec, WmfNames, true},
    {EmfCodec, EmfNames, true},
    {IcoCodec, IcoNames, true},
    {BmpCodec, BmpNames, true},
    {JpegCodec, JpegNames, false},
    {PngCodec, PngNames, false},
    {XyzCodec, XyzNames, false},
};

} // namespace

std::span<const Entry> entries()
{
    return Entries;
}

const Codec* byContent(std::span<const unsigned char> head)
{
    for (const Entry& entry : Entries) {
        if (entry.codec.matches(head))
            return &entry.codec;
    }
    return nullptr;
}

const Codec* byExtension(std::string_view extension)
{
    // As the registry looks up: the last entry of an extension wins.
    for (auto entry = std::rbegin(Entries); entry != std::rend(Entries); ++entry) {
        for (const RegistryName& name : entry->names) {
            if (sameIgnoringCase(extension, name.extension))
                return &entry->codec;
        }
    }
    return nullptr;
}

const Codec* byName(std::string_view name)
{
    for (const Entry& entry : Entries) {
        if (name == entry.codec.name)
            return &entry.codec;
    }
    return nullptr;
}

std::string extensionOf(std::string_view fileName)
{
    // Searching for dots and separators together finds whichever comes last: "a.b/c" stops at the
    // slash and has no extension, "a.tar.gz" gives "gz", and "a." gives an empty one.
    const std::size_t at = fileName.find_last_of(".:/\\");
    if (at == std::string_view::npos || fileName[at] != '.')
        return {};
    return std::string(fileName.substr(at + 1));
}

namespace {

// The codec the stream's next bytes show, the stream left where it was.
const Codec* shownBy(TStream& stream)
{
    const std::int64_t start = stream.position();
    unsigned char head[Codec::SignatureBytes];
    const std::int64_t got = stream.read(head, sizeof head);
    // The codec reads the signature again itself, so the stream must be back at its start
    // position.
    stream.seek(start, TStream::Origin::Begin);
    // A short stream passes on only the bytes it had; a negative count is raised to 0 before it
    // could become a huge size.
    return byContent({head, std::size_t(std::max<std::int64_t>(got, 0))});
}

std::string extensionOfPath(const std::filesystem::path& fileName)
{
    return CodecTable::extensionOf(FilePaths::utf8(fileName));
}

} // namespace

const Codec* codecForFile(const std::filesystem::path& fileName)
{
    const Codec* named = byExtension(extensionOfPath(fileName));
    // Failing to open or to read the first bytes gives nullptr even when the extension names a
    // codec.
    try {
        TFileStream file(fileName, TFileStream::Mode::OpenRead);
        const Codec* shown = shownBy(file);
        return shown ? shown : named;
    } catch (const Exception&) {
        return nullptr;
    }
}

RasterImage readFile(const std::filesystem::path& fileName, CodecForm form,
                     const std::function<void(const Codec&)>& renamed)
{
    const std::string extension = extensionOfPath(fileName);
    const Codec* named = byExtension(extension);
    // Declared outside the try so that the file outlives it: only opening is covered, and what a
    // codec raises later passes through untouched.
    std::optional<TFileStream> file;
    try {
        file.emplace(fileName, TFileStream::Mode::OpenRead);
    } catch (const EFOpenError&) {
        // For a file that can't be opened, an unknown extension is reported in preference to the
        // open error.
        if (!named)
            raiseFault(ImagingFault::UnknownExtension, {extension});
        throw;
    }
    const Codec* shown = shownBy(*file);
    if (!shown && !named)
        raiseFault(ImagingFault::UnknownExtension, {extension});
    // Compares with the shown codec's own extensions, so a name that no codec claims is reported
    // too: a BMP called "a.dat" calls renamed.
    if (shown && !shown->hasExtension(extension) && renamed)
        renamed(*shown);
    return (shown ? shown : named)->read(*file, form);
}

std::optional<RasterImage> readStream(TStream& stream, const Codec* fallback, CodecForm form,
                                      const std::function<void(const Codec&)>& renamed)
{
    const Codec* shown = shownBy(stream);
    if (!shown && !fallback)
        return std::nullopt;
    // Unlike readFile(), a missing fallback is no disagreement, as there is no name to contradict.
    if (shown && fallback && shown != fallback && renamed)
        renamed(*shown);
    return (shown ? shown : fallback)->read(stream, form);
}

void finishReading()
{
    // Goes through the whole table, whichever codecs were used; those without a finish function
    // are skipped.
    for (const Entry& entry : Entries) {
        if (entry.codec.finish)
            entry.codec.finish();
    }
}

} // namespace CodecTable
