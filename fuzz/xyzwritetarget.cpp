// A libFuzzer target for the XYZ writer at every level: each input is made into a picture (its
// first byte the level, the next two the width, then palette bytes and indices, repeated to fill
// the picture), written through the XYZ codec and read back the chunked way, the zlib reader the
// game's own reading follows. Stops when the file does not read back to the very palette and
// indices written.

#include "base/exceptions.h"
#include "base/memorystream.h"
#include "formats/xyz/xyzcodec.h"
#include "formats/xyz/xyzreader.h"
#include "raster/imagelimits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void mismatch(const char* what, int level, int width, int height)
{
    std::fprintf(stderr, "XYZ written at level %d (%d x %d) reads back with other %s\n", level, width, height, what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return -1;
    const Codec& xyz = XyzCodec;
    const int level = data[0] % (xyz.maxLevel + 2) - 1; // -1 (zlib's default) to the highest
    const int width = data[1] % 64 * 37 + data[2] % 37;  // 0 to 2,367: rows across level 0's blocks
    const std::uint8_t* content = data + 3;
    const std::size_t contentBytes = size - 3;
    const int height = width == 0 ? 3 : int(std::min<std::size_t>(contentBytes * 4 / std::size_t(width) + 1, 256));

    RasterImage picture = ImageLimits::allocate(width, height, PixelLayout::Indexed8);
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = std::size_t(3 * i);
        picture.palette.push_back(Argb::rgb(content[at % contentBytes], content[(at + 1) % contentBytes],
                                            content[(at + 2) % contentBytes]));
    }
    std::size_t at = 0;
    for (int y = 0; picture.hasPixels() && y < height; ++y) {
        unsigned char* row = picture.row(y);
        for (int x = 0; x < width; ++x)
            row[x] = content[at++ % contentBytes];
    }

    TMemoryStream file;
    xyz.write(file, picture, {level});
    file.setPosition(0);
    RasterImage back;
    try {
        back = XYZReader::readChunked(file);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s: %s\n", e.className(), e.message().c_str());
        mismatch("outcome (a failure)", level, width, height);
    }
    if (back.width() != width || back.height() != height)
        mismatch("size", level, width, height);
    if (back.palette != picture.palette)
        mismatch("palette", level, width, height);
    for (int y = 0; picture.hasPixels() && y < height; ++y) {
        if (std::memcmp(back.row(y), picture.row(y), std::size_t(width)) != 0)
            mismatch("indices", level, width, height);
    }
    return 0;
}
