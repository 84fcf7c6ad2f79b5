#include "formats/jpeg/jpegcodec.h"

#include "formats/jpeg/jpegdecoder.h"
#include "imaging/imagelimits.h"
#include "platform/failuretable.h"

namespace {

constexpr const char* Extensions[] = {"jpg", "jpeg"};

// The stored message gives libjpeg's code alone; the shell text adds libjpeg's words for it.
constexpr FailureEntry JpegFailure = {"JPEG-Fehler #%d", "invalid JPEG file (libjpeg error %d: %s)",
                                      &raiseFailure<EJPEG>};

[[noreturn]] void raiseJpegError(int code, const char* words)
{
    raiseEntry(JpegFailure, {QString::number(code), QString::fromLatin1(words)});
}

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// SOI, then the first byte of the next marker.
bool signature(QByteArrayView head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

CodecImage read(TStream& stream, CodecForm)
{
    const QByteArray data = ImageLimits::readRest(stream);
    CodecImage image;
    image.size = JpegFile::readSize(data);
    if (!image.size.isEmpty())
        image.pixels = JpegFile::decode(data, image.size);
    image.bitsPerPixel = 24;
    return image;
}

} // namespace

namespace JpegFile {

QSize readSize(const QByteArray& data)
{
    if (data.isEmpty())
        return {0, 0};
    JpegDecoder::Header header;
    char words[JpegDecoder::WordsBytes] = {};
    const int code = JpegDecoder::readHeader(bytesOf(data), static_cast<unsigned long>(data.size()), &header, words);
    if (code != 0)
        raiseJpegError(code, words);
    ImageLimits::checkPixels(header.width, header.height);
    return {header.width, header.height};
}

QImage decode(const QByteArray& data, QSize size)
{
    QImage image = ImageLimits::allocate(size.width(), size.height(), QImage::Format_RGB32);
    char words[JpegDecoder::WordsBytes] = {};
    const int code = JpegDecoder::decode(bytesOf(data), static_cast<unsigned long>(data.size()), image.bits(),
                                         long(image.bytesPerLine()), size.width(), size.height(), words);
    if (code != 0)
        raiseJpegError(code, words);
    return image;
}

} // namespace JpegFile

constinit const Codec JpegCodec{"JPEG", Extensions, signature, nullptr, read, nullptr};
