// A libFuzzer target that reads each input as an XYZ file both ways, inflated whole when the
// stream ends the file and always in chunks, and stops on the first difference: outcome, failure
// class and message, size, palette, pixels, or where the source was left.

#include "base/exceptions.h"
#include "base/memorystream.h"
#include "formats/xyz/xyzreader.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string failure; // class and message; empty when read
    RasterImage decoded;
    std::int64_t position = -1;
};

template <class Read>
Outcome outcomeOf(std::span<const unsigned char> file, Read&& read)
{
    Outcome outcome;
    TSpanStream stream(file);
    try {
        outcome.decoded = read(stream);
    } catch (const Exception& e) {
        outcome.failure = std::string(e.className()) + ": " + e.message();
    }
    outcome.position = stream.position();
    return outcome;
}

[[noreturn]] void differ(const char* what, const Outcome& whole, const Outcome& chunked)
{
    std::fprintf(stderr, "whole and chunked reads differ in %s\n  whole:   %s (position %lld)\n  chunked: %s (position %lld)\n",
                 what, whole.failure.empty() ? "read" : whole.failure.c_str(), (long long)whole.position,
                 chunked.failure.empty() ? "read" : chunked.failure.c_str(), (long long)chunked.position);
    std::abort();
}

// Whether zlib refuses the body for a code that deflate does not define (a literal/length code
// of 286 or 287, a distance code of 30 or 31), which libdeflate takes: the one difference the
// whole read is known to have (xyzreader.h).
bool undefinedCode(std::span<const unsigned char> file)
{
    z_stream stream{};
    if (file.size() <= 8 || inflateInit(&stream) != Z_OK)
        return false;
    std::vector<unsigned char> out(65536);
    stream.next_in = const_cast<Bytef*>(file.data() + 8);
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

bool samePixels(const RasterImage& one, const RasterImage& other)
{
    if (one.hasPixels() != other.hasPixels())
        return false;
    for (int y = 0; one.hasPixels() && y < one.height(); ++y) {
        if (std::memcmp(one.row(y), other.row(y), std::size_t(one.width())) != 0)
            return false;
    }
    return true;
}

} // namespace

// Inputs whose header promises more pixels are left out: an input of a few kilobytes cannot
// hold such a body whole, and making their images only slows the search.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 8 && std::int64_t(data[4] | data[5] << 8) * std::int64_t(data[6] | data[7] << 8) > MaxPixels)
        return -1;
    const std::span<const unsigned char> file(data, size);
    const Outcome whole = outcomeOf(file, [](TStream& s) { return XYZReader::read(s); });
    const Outcome chunked = outcomeOf(file, [](TStream& s) { return XYZReader::readChunked(s); });
    if (whole.failure.empty() && chunked.failure.starts_with("ECompressionError") && undefinedCode(file))
        return 0;
    if (whole.failure != chunked.failure)
        differ("outcome", whole, chunked);
    if (whole.position != chunked.position)
        differ("position", whole, chunked);
    if (!whole.failure.empty())
        return 0;
    if (whole.decoded.width() != chunked.decoded.width() || whole.decoded.height() != chunked.decoded.height())
        differ("size", whole, chunked);
    if (whole.decoded.palette != chunked.decoded.palette)
        differ("palette", whole, chunked);
    if (!samePixels(whole.decoded, chunked.decoded))
        differ("pixels", whole, chunked);
    return 0;
}

// The allocation bound of the other fuzz targets (fuzz/loadanddraw.h): beyond 64 MiB an
// allocation fails as exhausted memory does, so both ways meet it the same way.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64:allocator_may_return_null=1";
}
