// A libFuzzer target for the gdk-pixbuf loader's reading and writing (XYZPixbufLoad,
// XYZPixbufSave), driven as gdk-pixbuf drives the module: the input is the file, fed in pieces
// of uneven sizes (a fixed cycle of 1 to 65,536 bytes, entered where the input's length says, so
// that the header and the bound fall at different places of a piece) and finished. What is kept
// must never pass the header's bound by more than one byte; a read picture must have the
// header's size and 256 colours, and, when it is small, written again through the saver and read
// back, give the same colours. A failure must be one of our Exception classes (or exhausted
// memory); anything else, a crash or a sanitizer report is a fault. Allocations beyond 32 MiB fail as exhausted memory does: below the 64 MiB at which
// libFuzzer's -malloc_limit_mb=64 stops the run, since the indices of a picture of 2^26 pixels,
// which the codec may allocate, take exactly 64 MiB.

#include "base/exceptions.h"
#include "formats/xyz/xyzformat.h"
#include "gdkpixbuf/xyzpixbufload.h"
#include "gdkpixbuf/xyzpixbufsave.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr int SavedSideLimit = 64;
constexpr std::size_t PieceBytes[] = {1, 7, 4096, 3, 8, 65536, 2, 509};
constexpr std::size_t PieceKinds = std::size(PieceBytes);
constexpr std::size_t Whole = PieceKinds;

std::vector<unsigned char> rgbOf(const RasterImage& picture)
{
    const std::ptrdiff_t rowstride = std::ptrdiff_t(picture.width()) * 3;
    std::vector<unsigned char> rgb(std::size_t(rowstride) * std::size_t(picture.height()));
    XYZPixbufLoad::writeRgb(picture, rgb.data(), rowstride);
    return rgb;
}

// Feeds file in pieces of the cycle from entry first on, or whole when first is Whole; the picture
// read must have the header's size.
RasterImage readInPieces(std::span<const unsigned char> file, std::size_t first)
{
    XYZPixbufLoad load;
    for (std::size_t at = 0, kind = first; at < file.size(); kind = (kind + 1) % PieceKinds) {
        const std::size_t pieceBytes = first == Whole ? file.size() : PieceBytes[kind];
        load.append(file.subspan(at, std::min(pieceBytes, file.size() - at)));
        at += pieceBytes;
        if (load.size() && load.keptBytes() > std::int64_t(XYZFormat::largestFileBytes(*load.size())) + 1)
            __builtin_trap();
    }
    RasterImage picture = load.finish();
    if (!load.size() || picture.width() != load.size()->width || picture.height() != load.size()->height)
        __builtin_trap();
    return picture;
}

void run(std::span<const unsigned char> input)
{
    const RasterImage picture = readInPieces(input, input.size() % PieceKinds);
    if (!picture.hasPixels() || picture.layout() != PixelLayout::Indexed8 || picture.palette.size() != 256)
        __builtin_trap();
    if (picture.width() > SavedSideLimit || picture.height() > SavedSideLimit)
        return;
    // The saver keeps every colour of a picture of at most 256 colours, and a file has no more.
    const std::vector<unsigned char> rgb = rgbOf(picture);
    const std::vector<unsigned char> saved
        = XYZPixbufSave::encode(rgb.data(), picture.width(), picture.height(), picture.width() * 3, 3, 1);
    if (rgbOf(readInPieces(saved, Whole)) != rgb)
        __builtin_trap();
}

} // namespace

extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=32:allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        run(std::span(data, size));
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
