/*
 * Binds both metafile codecs to one read function, which loads the stream and renders it at once;
 * the two entries differ only in name, extensions and signature test.
 */
#include "formats/metafile/metafilecodec.h"

#include "formats/metafile/emfreader.h"
#include "formats/metafile/metafileformat.h"
#include "formats/metafile/wmfreader.h"

namespace {

constexpr const char* WmfExtensions[] = {"wmf"};
constexpr const char* EmfExtensions[] = {"emf"};

CodecImage read(TStream& stream, CodecForm)
{
    const LoadedMetafile metafile = MetafileFormat::read(stream);
    CodecImage image;
    // Taken from the frame because render returns a null image when a side is 0.
    image.size = metafile.frame;
    image.pixels = MetafileFormat::render(metafile);
    image.transparency = CodecTransparency::Alpha;
    return image;
}

} // namespace

constinit const Codec WmfCodec{"WMF", WmfExtensions, WmfReader::signature, nullptr, read, nullptr, 0, 0, true};
constinit const Codec EmfCodec{"EMF", EmfExtensions, EmfReader::signature, nullptr, read, nullptr, 0, 0, true};
