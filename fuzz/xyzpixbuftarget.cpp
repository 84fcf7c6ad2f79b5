// A libFuzzer target for the gdk-pixbuf loader's reading and writing (XYZPixbufLoad,
// XYZPixbufSave), driven as gdk-pixbuf drives the module: the input is the file, fed in pieces
// of uneven sizes (a fixed cycle of 1 to 65,536 bytes, entered where the input's length says, so
// that the header and the bound fall at different places of a piece) and finished. What is kept must never pass the header's bound by more than one
// byte; a read picture must have the header's size and 256 colours, and, when it is small,
// written again through the saver and read back, give the same colours. A failure must be one
// of our Exception classes (or exhausted memory); anything else, a crash or a sanitizer report is
// a fault. Allocations beyond 32 MiB fail as exhausted memory does: below the 64 MiB at which
// libFuzzer's -malloc_limit_mb=64 stops the run, since the indices of a picture of 2^26 pixels,
// which the codec may allocate, take exactly 64 MiB.

#include "gdkpixbuf/xyzpixbufload.h"
#include "gdkpixbuf/xyzpixbufsave.h"
#include "platform/exceptions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

namespace {

constexpr int SavedSideLimit = 64;
constexpr qsizetype PieceBytes[] = {1, 7, 4096, 3, 8, 65536, 2, 509};
constexpr qsizetype PieceKinds = qsizetype(std::size(PieceBytes));

QByteArray rgbOf(const CodecImage& picture)
{
    const qsizetype rowstride = qsizetype(picture.pixels.width()) * 3;
    QByteArray rgb(rowstride * picture.pixels.height(), '\0');
    XYZPixbufLoad::writeRgb(picture.pixels, reinterpret_cast<uchar*>(rgb.data()), rowstride);
    return rgb;
}

// Feeds file in pieces of the cycle from entry first on, or whole when first is -1.
CodecImage readInPieces(QByteArrayView file, qsizetype first)
{
    XYZPixbufLoad load;
    for (qsizetype at = 0, kind = first; at < file.size(); kind = (kind + 1) % PieceKinds) {
        const qsizetype pieceBytes = first < 0 ? file.size() : PieceBytes[kind];
        load.append(file.sliced(at, std::min(pieceBytes, file.size() - at)));
        at += pieceBytes;
        if (load.size().isValid() && load.keptBytes() > XYZPixbufLoad::largestFileBytes(load.size()) + 1)
            __builtin_trap();
    }
    return load.finish();
}

void run(QByteArrayView input)
{
    const CodecImage picture = readInPieces(input, input.size() % PieceKinds);
    if (picture.pixels.isNull() || picture.pixels.size() != picture.size || picture.pixels.colorCount() != 256)
        __builtin_trap();
    if (picture.size.width() > SavedSideLimit || picture.size.height() > SavedSideLimit)
        return;
    // The saver keeps every colour of a picture of at most 256 colours, and a file has no more.
    const QByteArray rgb = rgbOf(picture);
    const QByteArray saved = XYZPixbufSave::encode(reinterpret_cast<const uchar*>(rgb.constData()),
                                                   picture.size.width(), picture.size.height(),
                                                   picture.size.width() * 3, 3, 1);
    if (rgbOf(readInPieces(saved, -1)) != rgb)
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
        run(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
