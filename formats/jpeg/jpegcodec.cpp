/*
 * Reads a JPEG in two steps, first the size from the header, then the pixels into an image
 * allocated to that size. The decoder reports failure as a return code with words, and the
 * exception is raised here, after libjpeg's run has ended and released its memory.
 */
#include "formats/jpeg/jpegcodec.h"

#include "base/failuretable.h"
#include "base/stream.h"
#include "formats/jpeg/jpegdecoder.h"
#include "raster/imagelimits.h"

namespace {

constexpr const char* Extensions[] = {"jpg", "jpeg"};

// The stored message gives libjpeg's code alone; the shell text adds libjpeg's words for it.
constexpr FailureEntry JpegFailures[] = {
    {"JPEG-Fehler #%d", "invalid JPEG file (libjpeg error %d: %s)", &raiseFailure<EJPEG>},
};
const FailureFamily JpegFaults{"jpeg", JpegFailures};

[[noreturn]] void raiseJpegError(int code, const char* words)
{
    JpegFaults.raise(0, {code, words});
}

// SOI, then the first byte of the next marker.
bool signature(std::span<const unsigned char> head)
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

RasterImage read(TStream& stream, CodecForm)
{
    const ByteBuffer data = ImageLimits::readRest(stream);
    const ImageSides size = JpegFile::readSize(data.view());
    // Empty data gives 0 x 0 and skips the decoder.
    RasterImage image = size.width > 0 && size.height > 0 ? JpegFile::decode(data.view(), size)
                                                          : RasterImage(size.width, size.height);
    image.bitsPerPixel = 24;
    return image;
}

} // namespace

namespace JpegFile {

ImageSides readSize(std::span<const unsigned char> data)
{
    // Answered here because libjpeg treats empty input as an error.
    if (data.empty())
        return {0, 0};
    JpegDecoder::Header header;
    char words[JpegDecoder::WordsBytes] = {};
    const int code = JpegDecoder::readHeader(data.data(), static_cast<unsigned long>(data.size()), &header, words);
    if (code != 0)
        raiseJpegError(code, words);
    // Checked before the caller allocates anything from a size the file merely claims.
    ImageLimits::checkPixels(header.width, header.height);
    return {header.width, header.height};
}

RasterImage decode(std::span<const unsigned char> data, ImageSides size)
{
    RasterImage image = ImageLimits::allocate(size.width, size.height, PixelLayout::Rgb32);
    char words[JpegDecoder::WordsBytes] = {};
    // Rows go straight into the image's memory. The decoder compares its output size with the one
    // passed and fails on a difference, so size must come from readSize() on the same data.
    const int code = JpegDecoder::decode(data.data(), static_cast<unsigned long>(data.size()), image.bits(),
                                         long(image.stride()), size.width, size.height, words);
    if (code != 0)
        raiseJpegError(code, words);
    return image;
}

} // namespace JpegFile

constinit const Codec JpegCodec{"JPEG", Extensions, signature, nullptr, read, nullptr};
