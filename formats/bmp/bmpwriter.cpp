/*
 * Builds a whole BMP file in memory. It first tries to express every pixel as an index into the
 * given palette, and the outcome fixes the bit depth. Row stride, pixel offset and file size
 * follow from that depth, so the headers can be written complete before the pixels. Colour table
 * and rows are then appended in file order.
 */
#include "formats/bmp/bmpwriter.h"

#include "formats/dib/dibheader.h"
#include "raster/bytefields.h"

#include "raster/pixelforms.h"

#include <cstring>
#include <unordered_map>

namespace BmpWriter {

namespace {

using ByteFields::append16;
using ByteFields::append32;

constexpr std::int64_t FileHeaderBytes = 14;
constexpr std::int64_t InfoHeaderBytes = 40;
constexpr std::uint32_t PixelsPerMetreAt96Dpi = 3780;

} // namespace

std::vector<unsigned char> write(const RasterImage& source, std::span<const Argb::Color> palette, bool monochrome)
{
    if (!source.hasPixels())
        return {};
    // Stays empty unless the source is indexed, which is how the line below picks between the two.
    // The expansion works on a copy, so the caller's image keeps its indices.
    RasterImage converted;
    if (source.layout() == PixelLayout::Indexed8)
        converted = PixelForms::colors(source.copy());
    const RasterImage& image = converted.hasPixels() ? converted : source;
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();

    // Palette indices when every pixel is a palette colour (the first entry of a colour wins).
    std::vector<unsigned char> indices;
    if (!palette.empty() && palette.size() <= 256) {
        std::unordered_map<Argb::Color, int> indexOf;
        // Runs backwards so that the lowest index is stored last and stays: with red at entries 0
        // and 2, red maps to 0. Alpha is masked off here and in the lookup, so it can't prevent a
        // match.
        for (int i = int(palette.size()) - 1; i >= 0; --i)
            indexOf[palette[std::size_t(i)] & Argb::RgbMask] = i;
        indices.resize(std::size_t(width * height));
        bool complete = true;
        for (std::int64_t y = 0; y < height && complete; ++y) {
            const Argb::Color* line = image.colors(int(y));
            for (std::int64_t x = 0; x < width; ++x) {
                const auto found = indexOf.find(line[x] & Argb::RgbMask);
                // A single colour outside the palette ends both loops, and the emptied index list
                // then selects 24 bits.
                if (found == indexOf.end()) {
                    complete = false;
                    break;
                }
                indices[std::size_t(y * width + x)] = (unsigned char)found->second;
            }
        }
        if (!complete)
            indices.clear();
    }

    const bool indexed = !indices.empty();
    // A monochrome request with three or more palette entries still gets 8 bits, since one bit can
    // only tell two entries apart.
    const int bitCount = !indexed ? 24 : monochrome && palette.size() <= 2 ? 1 : 8;
    const std::int64_t paletteBytes = indexed ? 4 * std::int64_t(palette.size()) : 0;
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
    // * 4 = 32 bytes, of which 30 hold pixels.
    const std::int64_t stride = (width * bitCount + 31) / 32 * 4;
    const std::int64_t offBits = FileHeaderBytes + InfoHeaderBytes + paletteBytes;
    const std::int64_t fileBytes = offBits + stride * height;

    std::vector<unsigned char> out;
    out.reserve(std::size_t(fileBytes));
    out.push_back('B');
    out.push_back('M');
    append32(out, std::uint32_t(fileBytes));
    append32(out, 0);
    append32(out, std::uint32_t(offBits));
    append32(out, InfoHeaderBytes);
    append32(out, std::uint32_t(width));
    // A positive height declares bottom-up rows, which the row loop below must match.
    append32(out, std::uint32_t(height));
    append16(out, 1);
    append16(out, std::uint16_t(bitCount));
    append32(out, DibHeader::CompressionRgb);
    append32(out, std::uint32_t(stride * height));
    append32(out, PixelsPerMetreAt96Dpi);
    append32(out, PixelsPerMetreAt96Dpi);
    // The table holds just the palette's own entries, so their number has to be stated; a reader
    // would otherwise expect 256 at 8 bits.
    append32(out, indexed ? std::uint32_t(palette.size()) : 0);
    append32(out, 0);
    if (indexed) {
        for (const Argb::Color color : palette) {
            const unsigned char entry[4] = {(unsigned char)Argb::blue(color), (unsigned char)Argb::green(color),
                                            (unsigned char)Argb::red(color), 0};
            out.insert(out.end(), entry, entry + 4);
        }
    }

    std::vector<unsigned char> row(static_cast<std::size_t>(stride));
    for (std::int64_t y = height - 1; y >= 0; --y) {
        // The buffer serves every row. The 1-bit branch only sets bits, so without clearing, those
        // of the previous row would remain.
        std::fill(row.begin(), row.end(), 0);
        unsigned char* dst = row.data();
        if (bitCount == 24) {
            const Argb::Color* line = image.colors(int(y));
            for (std::int64_t x = 0; x < width; ++x) {
                dst[3 * x] = (unsigned char)Argb::blue(line[x]);
                dst[3 * x + 1] = (unsigned char)Argb::green(line[x]);
                dst[3 * x + 2] = (unsigned char)Argb::red(line[x]);
            }
        } else {
            const unsigned char* src = indices.data() + y * width;
            if (bitCount == 8) {
                std::memcpy(dst, src, std::size_t(width));
            } else {
                for (std::int64_t x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1.
                    if (src[x] != 0)
                        dst[x / 8] |= (unsigned char)(0x80 >> (x % 8));
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace BmpWriter
