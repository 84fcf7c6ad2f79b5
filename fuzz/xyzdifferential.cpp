// A libFuzzer target that reads each input as an XYZ file both ways, inflated whole when the
// stream ends the file and always in chunks, for either kind of pixels, and stops on the first
// difference: outcome, failure class and message, size, palette, pixels, or where the source
// was left. The quick starts' plain read (formats/plaincodecs.h) must, where it answers, give
// what the reader reads.

#include "formats/plaincodecs.h"
#include "formats/xyz/xyzreader.h"
#include "platform/exceptions.h"
#include "platform/memorystream.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

struct Outcome {
    QByteArray failure; // class and message; empty when read
    XYZReader::Decoded decoded;
    qint64 position = -1;
};

template <class Read>
Outcome outcomeOf(const QByteArray& file, Read&& read)
{
    Outcome outcome;
    TMemoryStream stream(file);
    try {
        outcome.decoded = read(stream);
    } catch (const Exception& e) {
        outcome.failure = QByteArray(e.className()) + ": " + e.message().toUtf8();
    }
    outcome.position = stream.position();
    return outcome;
}

[[noreturn]] void differ(const char* what, const Outcome& whole, const Outcome& chunked)
{
    std::fprintf(stderr, "whole and chunked reads differ in %s\n  whole:   %s (position %lld)\n  chunked: %s (position %lld)\n",
                 what, whole.failure.isEmpty() ? "read" : whole.failure.constData(), (long long)whole.position,
                 chunked.failure.isEmpty() ? "read" : chunked.failure.constData(), (long long)chunked.position);
    std::abort();
}

// Whether zlib refuses the body for a code that deflate does not define (a literal/length code
// of 286 or 287, a distance code of 30 or 31), which libdeflate takes: the one difference the
// whole read is known to have (xyzwholebody.h).
bool undefinedCode(const QByteArray& file)
{
    z_stream stream{};
    if (file.size() <= 8 || inflateInit(&stream) != Z_OK)
        return false;
    std::vector<unsigned char> out(65536);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.constData() + 8));
    stream.avail_in = uInt(file.size() - 8);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    return result == Z_DATA_ERROR && (message == "invalid literal/length code" || message == "invalid distance code");
}

// Where the plain read answers, the reader reads the same picture without a word.
void checkPlain(const QByteArray& file, const std::uint8_t* data, std::size_t size)
{
    const std::optional<PlainCodecs::IndexedPicture> plain = PlainCodecs::readXYZ({data, size});
    if (!plain)
        return;
    const Outcome read = outcomeOf(file, [](TStream& s) { return XYZReader::read(s, XYZReader::Pixels::Indices); });
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "the plain read and the reader differ in %s (reader: %s)\n", what,
                     read.failure.isEmpty() ? "read" : read.failure.constData());
        std::abort();
    };
    if (!read.failure.isEmpty())
        fail("outcome");
    const QImage& image = read.decoded.image;
    if (image.width() != plain->width || image.height() != plain->height)
        fail("size");
    for (int i = 0; i < 256; ++i) {
        if (read.decoded.palette[i] != plain->palette[size_t(i)])
            fail("palette");
    }
    for (int y = 0; y < image.height(); ++y) {
        if (std::memcmp(image.constScanLine(y), plain->indices() + qsizetype(y) * plain->width, size_t(plain->width)) != 0)
            fail("pixels");
    }
}

} // namespace

// Inputs whose header promises more pixels are left out: an input of a few kilobytes cannot
// hold such a body whole, and making their images only slows the search.
constexpr qint64 MaxPixels = qint64(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 8 && qint64(data[4] | data[5] << 8) * qint64(data[6] | data[7] << 8) > MaxPixels)
        return -1;
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    for (XYZReader::Pixels pixels : {XYZReader::Pixels::Colours, XYZReader::Pixels::Indices}) {
        const Outcome whole = outcomeOf(file, [&](TStream& s) { return XYZReader::read(s, pixels); });
        const Outcome chunked = outcomeOf(file, [&](TStream& s) { return XYZReader::readChunked(s, pixels); });
        if (whole.failure.isEmpty() && chunked.failure.startsWith("ECompressionError") && undefinedCode(file))
            return 0;
        if (whole.failure != chunked.failure)
            differ("outcome", whole, chunked);
        if (whole.position != chunked.position)
            differ("position", whole, chunked);
        if (!whole.failure.isEmpty())
            continue;
        if (whole.decoded.width != chunked.decoded.width || whole.decoded.height != chunked.decoded.height)
            differ("size", whole, chunked);
        if (whole.decoded.palette != chunked.decoded.palette)
            differ("palette", whole, chunked);
        if (whole.decoded.image != chunked.decoded.image)
            differ("pixels", whole, chunked);
    }
    checkPlain(file, data, size);
    return 0;
}

// The allocation bound of the other fuzz targets (fuzz/loadanddraw.h): beyond 64 MiB an
// allocation fails as exhausted memory does, so both ways meet it the same way.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=1";
}
