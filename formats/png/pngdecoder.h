#pragma once

#include "formats/png/pngchunks.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class PngByteSource;
class TStream;

// The adapter over libpng: decodes a PNG file read through a byte source into rows the caller
// owns, in two phases so that the caller allocates the image between them. libpng reports its
// failures by longjmp, so the functions that arm setjmp own nothing with a destructor and
// report a failure by answering false; the session records the library's cause. Call
// release() on every session that was started, whatever the outcome.
namespace PngDecoder {

enum class Output {
    // 32 bits per pixel as Argb::Color (raster/argb.h): 8 bits per channel (16-bit
    // samples scaled with rounding), no gamma correction, a tRNS colour turned into alpha 0
    // and every other pixel given alpha 255 unless the image has its own alpha channel.
    Argb32,
    // For palette images: one byte per pixel, the palette index, bit depths below 8 unpacked.
    PaletteIndices,
};

// One decode. Plain data only, so that longjmp may leave the frames that hold it. The file is
// read through the caller's byte source, which never raises.
struct Session {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngByteSource* source = nullptr;
    int passes = 1;
    std::uint64_t rowsExpected = 0; // rows that carry pixels, over all passes
    std::uint64_t rowsDecoded = 0;
    std::size_t bytesReadAfterImage = 0;
    bool stoppedAfterImage = false;
    // The cause of a failure: libpng could not allocate memory; or the chunk libpng was
    // reading, and whether it failed within the image data.
    bool allocationFailed = false;
    bool failedInImageData = false;
    std::uint32_t failedChunk = 0;
};

// Phase 1: reads the chunks up to the image data and sets libpng up for output. The file, from
// the source's position on, has passed PngChunks::check; source stays the caller's and must
// outlive the session. Answers false on failure.
bool readHeader(Session& session, PngByteSource& source, Output output);

// Phase 2: decodes every pass into rows, height pointers to at least width x 4 bytes each for
// Argb32, width bytes for PaletteIndices; pixels of later passes are combined into those of
// earlier ones. Answers false on failure.
bool readPixels(Session& session, std::uint8_t* const* rows, std::uint32_t height);

void release(Session& session);

// Owns one session and releases it on every path out of a decode, a failed allocation included.
class SessionGuard {
public:
    SessionGuard() = default;
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;
    ~SessionGuard() { release(session); }

    Session session;
};

// zlib's verdict on the image data of a file whose decoding failed, inflating the IDAT data in
// file order and stopping once it yields more than maxBytes: the zlib return code that ended
// the run (Z_BUF_ERROR when the data ends before the stream does, Z_OK when maxBytes was
// passed without an error) and the bytes it yielded. The spans' offsets count from fileStart,
// the stream position of the file's first byte.
struct InflateVerdict {
    int code = 0;
    std::uint64_t bytes = 0;
};
InflateVerdict inflateImageData(TStream& stream, std::int64_t fileStart, const std::vector<PngChunks::Span>& imageData,
                                std::uint64_t maxBytes);

} // namespace PngDecoder
