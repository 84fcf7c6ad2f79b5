#include "formats/png/pngencoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace PngEncoder {

namespace {

constexpr std::size_t MaxChunkBytes = std::size_t(1) << 20;

struct Output {
    QByteArray bytes;
};

// The callbacks are called by libpng, a C library: nothing may be thrown through it, so a
// failure is handed to libpng's own error path.
void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    try {
        output->bytes.append(reinterpret_cast<const char*>(data), qsizetype(length));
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

int paletteBitDepth(int colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The file's parts, set up before libpng runs: everything that allocates in C++ is done here.
struct Plan {
    QImage pixels; // Indexed8, RGB888 or RGBA8888
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas; // of the palette's entries up to the last that is not opaque
    std::vector<png_bytep> rows;
};

Plan planFor(const QImage& image)
{
    Plan plan;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0) {
        plan.pixels = image;
        plan.colorType = PNG_COLOR_TYPE_PALETTE;
        // An index beyond the colour table names a black entry.
        int highest = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            highest = std::max<int>(highest, *std::max_element(row, row + image.width()));
        }
        QList<QRgb> table = image.colorTable().first(std::min<qsizetype>(image.colorCount(), 256));
        while (table.size() <= highest)
            table.append(qRgb(0, 0, 0));
        plan.bitDepth = paletteBitDepth(int(table.size()));
        qsizetype lastTranslucent = -1;
        for (qsizetype i = 0; i < table.size(); ++i) {
            plan.palette.push_back({png_byte(qRed(table[i])), png_byte(qGreen(table[i])), png_byte(qBlue(table[i]))});
            if (qAlpha(table[i]) != 255)
                lastTranslucent = i;
        }
        for (qsizetype i = 0; i <= lastTranslucent; ++i)
            plan.alphas.push_back(png_byte(qAlpha(table[i])));
    } else if (image.hasAlphaChannel()) {
        plan.pixels = image.convertToFormat(QImage::Format_RGBA8888);
        plan.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    } else {
        plan.pixels = image.convertToFormat(QImage::Format_RGB888);
    }
    for (int y = 0; y < plan.pixels.height(); ++y)
        plan.rows.push_back(const_cast<png_bytep>(plan.pixels.constScanLine(y)));
    return plan;
}

// libpng's part, between its setjmp and the end; false when libpng gave up.
bool run(png_structp png, png_infop info, Plan& plan, Output& output, std::size_t chunkBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &output, append, noFlush);
    png_set_compression_level(png, 6);
    png_set_compression_buffer_size(png, chunkBytes);
    png_set_IHDR(png, info, png_uint_32(plan.pixels.width()), png_uint_32(plan.pixels.height()), plan.bitDepth,
                 plan.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plan.palette.empty())
        png_set_PLTE(png, info, plan.palette.data(), int(plan.palette.size()));
    if (!plan.alphas.empty())
        png_set_tRNS(png, info, plan.alphas.data(), int(plan.alphas.size()), nullptr);
    png_write_info(png, info);
    if (plan.bitDepth < 8)
        png_set_packing(png);
    png_write_image(png, plan.rows.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::optional<QByteArray> encode(const QImage& image)
{
    Plan plan = planFor(image);
    if (plan.pixels.isNull())
        return std::nullopt;
    Output output;
    const std::size_t rowBytes = std::size_t(plan.pixels.width()) * (plan.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : plan.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1);
    const std::size_t rawBytes = (rowBytes + 1) * std::size_t(plan.pixels.height());
    // The compressed data is smaller than the raw rows but for a few bytes of deflate's framing.
    const std::size_t chunkBytes = std::clamp<std::size_t>(rawBytes + rawBytes / 1000 + 64, 8192, MaxChunkBytes);
    output.bytes.reserve(qsizetype(std::min(chunkBytes, rawBytes) + 1024));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    const bool written = info && run(png, info, plan, output, chunkBytes);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written)
        return std::nullopt;
    return std::move(output.bytes);
}

} // namespace PngEncoder
