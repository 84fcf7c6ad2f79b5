// Loading a 4000 x 3000 JPEG through TJPEGImage (whole file read, header decoded at load, pixels
// decoded by bitmap()) against libjpeg's bare read loop over a FILE* (jpeg_stdio_src,
// jpeg_read_scanlines into one buffer, the same 32-bit output colour space). Prints ours / bare;
// the aim is 1.15 or less.

#include "kinds/jpegimage.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The size is shared: writeNoisyJpeg makes the file with it and loadBare sizes its buffer from it,
// while the label in main spells it out by hand.
constexpr int WidthPx = 4000;
constexpr int HeightPx = 3000;
constexpr int Quality = 90;

// Gradients with a little noise on top, so that the file compresses like a photograph.
bool writeNoisyJpeg(const QString& path)
{
    QImage image(WidthPx, HeightPx, QImage::Format_RGB32);
    quint32 state = 2024;
    for (int y = 0; y < HeightPx; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < WidthPx; ++x) {
            // The fixed seed gives the same pixels at every run. The top four bits make noise of 0
            // to 15, and the masks below wrap what exceeds a byte: at x = 3999 red can reach 249 +
            // 15 = 264, which becomes 8.
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28);
            line[x] = qRgb((x / 16 + noise) & 0xFF, (y / 12 + x / 40 + noise) & 0xFF, ((x + y) / 28 + noise) & 0xFF);
        }
    }
    QImageWriter writer(path, "jpg");
    writer.setQuality(Quality);
    return writer.write(image);
}

struct BareError {
    // Must stay the first member: libjpeg holds a pointer to it alone, and bareErrorExit casts
    // that back to the whole BareError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default handler ends the process and a replacement must not return, so this one jumps
// back into bareDecode, which then reports false.
void bareErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<BareError*>(cinfo->err)->jump, 1);
}

// The plain libjpeg loop. Calls setjmp, so it holds nothing with a destructor.
bool bareDecode(jpeg_decompress_struct* cinfo, BareError* error, FILE* file, unsigned char* pixels, size_t stride)
{
    // Set before jpeg_create_decompress, which can already raise an error. jpeg_std_error fills in
    // error_exit too, so the override has to follow it.
    cinfo->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = bareErrorExit;
    if (setjmp(error->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, file);
    jpeg_read_header(cinfo, TRUE);
    // jpeg_read_header chooses a default colour space, so the override belongs between it and
    // jpeg_start_decompress. Both choices take four bytes per pixel, as loadBare's stride assumes.
    cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = pixels + cinfo->output_scanline * stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

void loadOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TJPEGImage image;
        image.loadFromFile(path);
        benchmark::DoNotOptimize(image.bitmap().constBits());
    }
}

void loadBare(benchmark::State& state, const std::string& path)
{
    const size_t stride = size_t(WidthPx) * 4;
    for (auto _ : state) {
        // Allocated afresh in every pass and not zeroed, which would add a write over 16000 x 3000
        // = 48,000,000 bytes to the measured time.
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * HeightPx]);
        FILE* file = std::fopen(path.c_str(), "rb");
        jpeg_decompress_struct cinfo;
        BareError error;
        const bool decoded = file && bareDecode(&cinfo, &error, file, pixels.get(), stride);
        if (file)
            std::fclose(file);
        if (!decoded) {
            state.SkipWithError("libjpeg failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("noisy.jpg");
    if (!dir.isValid() || !writeNoisyJpeg(path)) {
        std::fprintf(stderr, "could not write the test JPEG\n");
        return 1;
    }
    const std::string nativePath = path.toStdString();
    // Registering runs nothing yet; printRatio below is given the same two names.
    for (auto* b : {benchmark::RegisterBenchmark("TJPEGImage", loadOurs, path),
                    benchmark::RegisterBenchmark("bare libjpeg", loadBare, nativePath)})
        b->Unit(benchmark::kMillisecond)->Repetitions(7)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("JPEG 4000 x 3000, quality " + std::to_string(Quality), "TJPEGImage", "bare libjpeg");
    benchmark::Shutdown();
    return 0;
}
