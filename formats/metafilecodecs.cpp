/*
 * Turns a metafile into an Argb32 image by way of the metafile player: the rest of the stream is
 * buffered, the player opens it and reports its frame, and only a frame within the limits gets an
 * image to be rendered into. Both codecs share read() and finish(), and differ in name, extension
 * and signature test.
 */
#include "formats/metafilecodecs.h"

#include "formats/metafileplayers.h"
#include "formats/metafilesignatures.h"
#include "raster/imagelimits.h"
#include "raster/imagingfaults.h"

#include <atomic>
#include <mutex>

namespace {

constexpr const char* WmfExtensions[] = {"wmf"};
constexpr const char* EmfExtensions[] = {"emf"};

std::once_flag prepared;
// Tells finish() whether there is anything to undo, so that a program which read no metafile does
// not load the player just to end it.
std::atomic<bool> preparedOnce = false;

// The player made ready once, by whichever thread reads the first metafile.
const VistrelMetafilePlayer& preparedPlayer()
{
    const VistrelMetafilePlayer& player = MetafilePlayers::player();
    // The flag stays spent after finish(), so prepare() does not run a second time: no metafile
    // may be read after that.
    std::call_once(prepared, [&] {
        player.prepare();
        preparedOnce = true;
    });
    return player;
}

void finish()
{
    // Both codecs name this function; the exchange lets only the first call through to the player.
    if (preparedOnce.exchange(false))
        MetafilePlayers::player().finish();
}

// Closes an opened metafile however the read ends.
class Opened {
public:
    Opened(const VistrelMetafilePlayer& player, void* metafile) : player_(player), metafile_(metafile) {}
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { player_.close(metafile_); }

private:
    const VistrelMetafilePlayer& player_;
    void* metafile_;
};

RasterImage read(TStream& stream, CodecForm)
{
    const ByteBuffer file = ImageLimits::readRest(stream);
    const VistrelMetafilePlayer& player = preparedPlayer();
    VistrelMetafileFailure failure{};
    void* metafile = nullptr;
    int width = 0, height = 0;
    if (!player.open(file.data.get(), file.size, &metafile, &width, &height, &failure))
        MetafilePlayers::raise(failure);
    // Made only once open() has succeeded; from here on an oversized frame or a failed render
    // still closes the metafile.
    const Opened opened(player, metafile);
    if (!ImageLimits::fits(width, height))
        raiseFault(ImagingFault::TooLarge, {width, height, ImageLimits::MaxPixels, ImageLimits::MaxSidePx});
    RasterImage image = ImageLimits::allocate(width, height, PixelLayout::Argb32);
    if (image.hasPixels() && !player.render(metafile, image.bits(), image.stride(), &failure))
        MetafilePlayers::raise(failure);
    image.transparency = Transparency::Alpha;
    return image;
}

} // namespace

constinit const Codec WmfCodec{"WMF", WmfExtensions, MetafileSignatures::wmf, nullptr, read, nullptr, 0, 0, finish};
constinit const Codec EmfCodec{"EMF", EmfExtensions, MetafileSignatures::emf, nullptr, read, nullptr, 0, 0, finish};
