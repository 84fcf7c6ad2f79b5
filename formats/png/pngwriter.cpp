#include "formats/png/pngwriter.h"

#include <png.h>

#include "raster/pixelforms.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <new>

namespace PngWriter {

namespace {

constexpr std::size_t MaxChunkBytes = std::size_t(1) << 20;

// The callbacks are called by libpng, a C library: nothing may be thrown through it, so a
// failure is handed to libpng's own error path.
void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    try {
        output->insert(output->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void noFlush(png_structp) {}

void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

int paletteBitDepth(std::size_t colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The file's parts, set up before libpng runs: everything that allocates in C++ is done here.
struct Plan {
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas; // of the palette's entries up to the last that is not opaque
    std::vector<png_bytep> rows;
};

Plan planFor(const Picture& picture)
{
    Plan plan;
    for (int y = 0; y < picture.height; ++y)
        plan.rows.push_back(const_cast<png_bytep>(picture.firstRow + y * picture.rowBytes));
    if (picture.layout == Layout::ColorsWithAlpha) {
        plan.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    } else if (picture.layout == Layout::Palette) {
        plan.colorType = PNG_COLOR_TYPE_PALETTE;
        // An index beyond the palette names a black entry.
        int highest = 0;
        for (const png_bytep row : plan.rows)
            highest = std::max<int>(highest, *std::max_element(row, row + picture.width));
        const std::span<const std::uint32_t> given = picture.palette.first(std::min<std::size_t>(picture.palette.size(), 256));
        const std::size_t entries = std::max(given.size(), std::size_t(highest) + 1);
        plan.bitDepth = paletteBitDepth(entries);
        std::size_t translucent = 0; // entries up to the last that is not opaque
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint32_t color = i < given.size() ? given[i] : 0xff000000u;
            plan.palette.push_back({png_byte(color >> 16), png_byte(color >> 8), png_byte(color)});
            if (color >> 24 != 255)
                translucent = i + 1;
        }
        for (std::size_t i = 0; i < translucent; ++i)
            plan.alphas.push_back(png_byte(given[i] >> 24));
    }
    return plan;
}

// libpng's part, between its setjmp and the end; false when libpng gave up.
bool run(png_structp png, png_infop info, const Picture& picture, Plan& plan, std::vector<unsigned char>& output,
         std::size_t chunkBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &output, append, noFlush);
    png_set_compression_level(png, 6);
    png_set_compression_buffer_size(png, chunkBytes);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), plan.bitDepth, plan.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plan.palette.empty())
        png_set_PLTE(png, info, plan.palette.data(), int(plan.palette.size()));
    if (!plan.alphas.empty())
        png_set_tRNS(png, info, plan.alphas.data(), int(plan.alphas.size()), nullptr);
    png_write_info(png, info);
    if (plan.bitDepth < 8)
        png_set_packing(png);
    // Colours are native 32-bit 0xAARRGGBB: libpng turns them into the file's order of bytes.
    if (picture.layout != Layout::Palette) {
        const bool alpha = picture.layout == Layout::ColorsWithAlpha;
        if constexpr (std::endian::native == std::endian::little) {
            png_set_bgr(png);
            if (!alpha)
                png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else if (alpha) {
            png_set_swap_alpha(png);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    png_write_image(png, plan.rows.data());
    png_write_end(png, nullptr);
    return true;
}

// Bytes a pixel in the file's rows.
std::size_t bytesPerPixel(Layout layout)
{
    return layout == Layout::ColorsWithAlpha ? 4 : layout == Layout::Colors ? 3 : 1;
}

} // namespace

std::optional<std::vector<unsigned char>> encode(const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || !picture.firstRow)
        return std::nullopt;
    try {
        Plan plan = planFor(picture);
        std::vector<unsigned char> output;
        const std::size_t rowBytes = std::size_t(picture.width) * bytesPerPixel(picture.layout);
        const std::size_t rawBytes = (rowBytes + 1) * std::size_t(picture.height);
        // The compressed data is smaller than the raw rows but for a few bytes of deflate's framing.
        const std::size_t chunkBytes = std::clamp<std::size_t>(rawBytes + rawBytes / 1000 + 64, 8192, MaxChunkBytes);
        output.reserve(std::min(chunkBytes, rawBytes) + 1024);

        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        if (!png)
            return std::nullopt;
        png_infop info = png_create_info_struct(png);
        const bool written = info && run(png, info, picture, plan, output, chunkBytes);
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (!written)
            return std::nullopt;
        return output;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<unsigned char>> encode(const RasterImage& image)
{
    if (!image.hasPixels())
        return std::nullopt;
    if (image.layout() == PixelLayout::Indexed8 && image.palette.empty()) {
        RasterImage colors = image.copy();
        colors.transparency = Transparency::None;
        return encode(PixelForms::colors(std::move(colors)));
    }
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.firstRow = image.bits();
    picture.rowBytes = image.stride();
    picture.layout = image.layout() == PixelLayout::Indexed8 ? Layout::Palette
                     : image.layout() == PixelLayout::Argb32 ? Layout::ColorsWithAlpha
                                                             : Layout::Colors;
    picture.palette = image.palette;
    return encode(picture);
}

} // namespace PngWriter
