// Loading a large PNG through TPNGObject (chunk check with CRCs, libpng from memory into a
// QImage) against the bare libpng read loop over a FILE* with the same output transforms, for
// an RGB and an RGBA photo-sized image. Prints ours / bare per file; the aim is 1.15 or less.

#include "kinds/pngobject.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <QTemporaryDir>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WidthPx = 4000;
constexpr int HeightPx = 3000;

// Arms setjmp, so it owns nothing with a destructor.
bool writePng(FILE* file, png_bytepp rows, bool alpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, WidthPx, HeightPx, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Smooth gradients with a few levels of noise on top: compresses like a photograph rather
// than like flat colour or pure noise.
bool writeNoisyPng(const std::string& path, bool alpha)
{
    const int channels = alpha ? 4 : 3;
    std::vector<png_byte> pixels(size_t(WidthPx) * HeightPx * size_t(channels));
    std::vector<png_bytep> rows(HeightPx);
    quint32 state = 12345;
    for (int y = 0; y < HeightPx; ++y) {
        rows[size_t(y)] = pixels.data() + size_t(y) * WidthPx * size_t(channels);
        for (int x = 0; x < WidthPx; ++x) {
            for (int c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                const int base = c == 3 ? 128 + (x + y) % 128 : (x * (c + 1) / 16 + y * (3 - c) / 12) % 256;
                rows[size_t(y)][x * channels + c] = png_byte((base + int(state >> 29)) & 0xff);
            }
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = writePng(file, rows.data(), alpha);
    return std::fclose(file) == 0 && written;
}

struct BareRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// The plain libpng loop: png_init_io, png_read_info, png_read_row per row, with the output
// transforms TPNGObject uses for 8-bit RGB and RGBA (filler, BGR order). Arms setjmp.
bool bareDecode(BareRead& read, FILE* file, png_bytep pixels, size_t stride)
{
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    read.info = png_create_info_struct(read.png);
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_init_io(read.png, file);
    png_read_info(read.png, read.info);
    const bool littleEndian = std::endian::native == std::endian::little;
    if ((png_get_color_type(read.png, read.info) & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(read.png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (littleEndian)
        png_set_bgr(read.png);
    png_read_update_info(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(read.png, pixels + y * stride, nullptr);
    return true;
}

void loadOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TPNGObject image;
        image.loadFromFile(path);
        benchmark::DoNotOptimize(image.image().constBits());
    }
}

void loadBare(benchmark::State& state, const std::string& path)
{
    const size_t stride = size_t(WidthPx) * 4;
    for (auto _ : state) {
        std::unique_ptr<png_byte[]> pixels(new png_byte[stride * HeightPx]);
        FILE* file = std::fopen(path.c_str(), "rb");
        BareRead read;
        const bool decoded = file && bareDecode(read, file, pixels.get(), stride);
        png_destroy_read_struct(&read.png, &read.info, nullptr);
        if (file)
            std::fclose(file);
        if (!decoded) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const std::string rgb = dir.filePath("rgb.png").toStdString();
    const std::string rgba = dir.filePath("rgba.png").toStdString();
    if (!dir.isValid() || !writeNoisyPng(rgb, false) || !writeNoisyPng(rgba, true)) {
        std::fprintf(stderr, "cannot write the benchmark's files\n");
        return 1;
    }
    for (const auto& [kind, path] : {std::pair{"RGB", rgb}, std::pair{"RGBA", rgba}}) {
        const QString qPath = QString::fromStdString(path);
        benchmark::RegisterBenchmark((std::string("TPNGObject/") + kind).c_str(), loadOurs, qPath)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("bare libpng/") + kind).c_str(), loadBare, path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"RGB", "RGBA"})
        reporter.printRatio(std::string(kind) + " 4000 x 3000", std::string("TPNGObject/") + kind,
                            std::string("bare libpng/") + kind);
    benchmark::Shutdown();
    return 0;
}
