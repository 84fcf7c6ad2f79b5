// Which encoder and level an XYZ body is best compressed with, for each of the converter's
// levels 1 to 9: the body (palette and indices) of several pictures compressed in one shot by
// zlib at its levels 1 to 9, by libdeflate at its levels 1 to 12 and, on the small pictures, by
// zopfli at 15 iterations, each timed and sized in this one run. For each zlib level L it prints
// the fastest encoder and level whose output is no larger than zlib's at L on every picture and
// that takes less time than zlib at L on every picture (processor time, which other work on the
// machine does not inflate): that is what XYZ level L should be (formats/xyz/xyzbodywriter.cpp
// holds the table, and the README says it). Then libdeflate 12, the smallest-files level,
// against zopfli. Pictures: the 4096 x 4096 drawing of bench_xyz, the converter benchmark's
// 320 x 240 sprite sheets, and pictures made like a 2D game's: a 320 x 240 background, a
// 480 x 256 tile sheet and a 288 x 256 sheet of figures on index 0.

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::string name;
    std::vector<unsigned char> body; // 768 palette bytes, then the indices
};

class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_;
    }

private:
    unsigned state_;
};

std::vector<unsigned char> paletteBytes(unsigned seed)
{
    std::vector<unsigned char> palette(768);
    Random random(seed);
    for (int i = 0; i < 768; i += 3) {
        const unsigned c = random.next();
        palette[size_t(i)] = (unsigned char)(c >> 24);
        palette[size_t(i + 1)] = (unsigned char)(c >> 16);
        palette[size_t(i + 2)] = (unsigned char)(c >> 8);
    }
    return palette;
}

template <class IndexAt>
Picture picture(const std::string& name, int width, int height, unsigned seed, IndexAt indexAt)
{
    Picture p{name, paletteBytes(seed)};
    p.body.reserve(768 + size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.body.push_back((unsigned char)indexAt(x, y));
    return p;
}

std::vector<Picture> pictures()
{
    std::vector<Picture> all;
    Random noise(99);
    all.push_back(picture("drawing 4096 x 4096", 4096, 4096, 1, [&](int x, int y) {
        const unsigned r = noise.next();
        return ((x / 24 + y / 40) + ((r >> 28) == 0 ? (r >> 20) & 7 : 0)) & 255;
    }));
    Random specks(7);
    all.push_back(picture("sprite sheet 320 x 240", 320, 240, 2, [&](int x, int y) {
        const unsigned r = specks.next();
        return (r >> 27) == 0 ? int(r >> 8) % 200 : (x / 20 + y / 16) % 200;
    }));
    // Sky in bands, hills, and an ordered dither where bands meet.
    all.push_back(picture("background 320 x 240", 320, 240, 3, [](int x, int y) {
        const int hill = 150 + int(30 * ((x * 37 % 97) / 97.0)) - (x % 64 < 32 ? x % 32 : 32 - x % 32);
        if (y > hill)
            return 64 + ((x / 3 + y / 2) % 5) + (((x ^ y) & 3) == 0 ? 8 : 0);
        const int band = y / 12;
        return 1 + band + (((x + y) & 1) && (y % 12) > 9 ? 1 : 0);
    }));
    // 16 x 16 tiles, 30 kinds repeated over the sheet, each with its own little texture.
    all.push_back(picture("tile sheet 480 x 256", 480, 256, 4, [](int x, int y) {
        const int tile = ((x / 16) * 7 + (y / 16) * 3) % 30;
        const int u = x % 16, v = y % 16;
        return 80 + tile * 5 + ((u * 3 + v * 5 + tile) % 7 == 0 ? 2 : 0) + (u == 0 || v == 0 ? 4 : 0);
    }));
    // Figures of 24 x 32 on index 0, as a game's walking animations are drawn.
    all.push_back(picture("figure sheet 288 x 256", 288, 256, 5, [](int x, int y) {
        const int u = x % 24 - 12, v = y % 32 - 16;
        if (u * u * 4 + v * v * 2 > 300 + (x / 24) * 13)
            return 0;
        return 200 + ((x / 24 + y / 32) % 6) * 8 + (v < -8 ? 1 : v < 4 ? 3 : 5) + (u < 0 ? 0 : 1);
    }));
    return all;
}

struct Encoder {
    std::string name; // "zlib 6", "libdeflate 12", "zopfli 15"
    bool deflateLib = false;
    int level = 0;          // zopfli's: its iterations
    bool zopfli = false;
};

// zopfli takes minutes on the 4096 x 4096 drawing: it is measured on the small pictures only.
constexpr size_t ZopfliMaxBody = size_t(1) << 20;

std::vector<unsigned char> compressed(const Encoder& encoder, const std::vector<unsigned char>& body)
{
    if (encoder.zopfli) {
        ZopfliOptions options;
        ZopfliInitOptions(&options);
        options.numiterations = encoder.level;
        unsigned char* out = nullptr;
        size_t size = 0;
        ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, body.data(), body.size(), &out, &size);
        std::vector<unsigned char> result(out, out + size);
        std::free(out);
        return result;
    }
    if (encoder.deflateLib) {
        libdeflate_compressor* c = libdeflate_alloc_compressor(encoder.level);
        std::vector<unsigned char> out(libdeflate_zlib_compress_bound(c, body.size()));
        out.resize(libdeflate_zlib_compress(c, body.data(), body.size(), out.data(), out.size()));
        libdeflate_free_compressor(c);
        return out;
    }
    uLongf size = compressBound(uLong(body.size()));
    std::vector<unsigned char> out(size);
    compress2(out.data(), &size, body.data(), uLong(body.size()), encoder.level);
    out.resize(size);
    return out;
}

void compressBody(benchmark::State& state, const Encoder* encoder, const Picture* picture)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(compressed(*encoder, picture->body).data());
}

std::string nameOf(const Encoder& encoder, const Picture& picture)
{
    return encoder.name + " / " + picture.name;
}

// Keeps each benchmark's median time by name.
class MedianReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<Picture> all = pictures();
    std::vector<Encoder> encoders;
    for (int level = 1; level <= 9; ++level)
        encoders.push_back({"zlib " + std::to_string(level), false, level});
    for (int level = 1; level <= 12; ++level)
        encoders.push_back({"libdeflate " + std::to_string(level), true, level});
    encoders.push_back({"zopfli 15", false, 15, true});

    std::map<std::string, size_t> sizes;
    for (const Encoder& encoder : encoders) {
        for (const Picture& picture : all) {
            if (encoder.zopfli && picture.body.size() > ZopfliMaxBody)
                continue;
            sizes[nameOf(encoder, picture)] = compressed(encoder, picture.body).size();
            benchmark::RegisterBenchmark(nameOf(encoder, picture).c_str(), compressBody, &encoder, &picture)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.05)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nsizes in bytes, time in ms:\n");
    for (const Picture& picture : all) {
        std::printf("%s (body %zu bytes)\n", picture.name.c_str(), picture.body.size());
        for (const Encoder& encoder : encoders) {
            if (sizes.contains(nameOf(encoder, picture)))
                std::printf("  %-14s %10zu %10.3f\n", encoder.name.c_str(), sizes[nameOf(encoder, picture)],
                            reporter.medians[nameOf(encoder, picture)]);
        }
    }
    // The smallest-files level against zopfli (aim: at most 1.03 times its bytes in a tenth of
    // its time or less).
    const Encoder& best = encoders[encoders.size() - 2];
    const Encoder& zopfli = encoders.back();
    std::printf("\n%s against %s, bytes and time:\n", best.name.c_str(), zopfli.name.c_str());
    for (const Picture& picture : all) {
        const std::string ours = nameOf(best, picture), theirs = nameOf(zopfli, picture);
        if (sizes.contains(theirs))
            std::printf("  %-26s bytes %.3f  time %.3f\n", picture.name.c_str(), double(sizes[ours]) / double(sizes[theirs]),
                        reporter.medians[ours] / reporter.medians[theirs]);
    }
    std::printf("\nfor each zlib level, the fastest encoder at most as large and faster on every picture:\n");
    for (int level = 1; level <= 9; ++level) {
        const Encoder& zlib = encoders[size_t(level - 1)];
        const Encoder* best = nullptr;
        double bestTime = 0;
        for (const Encoder& candidate : encoders) {
            if (candidate.zopfli)
                continue;
            bool fits = true;
            double time = 0;
            for (const Picture& picture : all) {
                const std::string own = nameOf(candidate, picture), theirs = nameOf(zlib, picture);
                fits &= sizes[own] <= sizes[theirs] && reporter.medians[own] <= reporter.medians[theirs];
                time += reporter.medians[own] / reporter.medians[theirs];
            }
            if (fits && (!best || time < bestTime)) {
                best = &candidate;
                bestTime = time;
            }
        }
        std::printf("level %d: %s (mean time %.3f of zlib %d's)\n", level, best ? best->name.c_str() : "zlib itself",
                    best ? bestTime / double(all.size()) : 1.0, level);
    }
    benchmark::Shutdown();
    return 0;
}
