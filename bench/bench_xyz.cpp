// Reading and writing a 4096 x 4096 XYZ file at zlib levels 0 and 9 through TXYZImage, which
// holds the file's palette and indices, each against a floor measured in the same run:
//  - reading: one-shot uncompress() of the body into a new buffer, which holds the indices;
//  - writing: the palette and the indices put together in one buffer plus one-shot compress2().
// Both sides make the decoded image (reading, a new image each time) or the file bytes (writing,
// into a buffer made once) from memory. Aims:
// reading at most 1.25 x its floor, at level 9 at most 0.75 x (a complete file is inflated whole
// with libdeflate); writing at most 1.5 x. Also prints the reader's peak memory beyond the
// decoded image and the file's size (aim: at most 1 MiB), from the process's peak resident size.

#include "base/memorystream.h"
#include "kinds/xyzimage.h"
#include "tests/qtbytes.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SidePx = 4096;
constexpr qsizetype PixelCount = qsizetype(SidePx) * SidePx;
constexpr qsizetype BodyBytes = 768 + PixelCount;

QList<QRgb> makePalette()
{
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.append(qRgb(i, (i * 37 + 11) & 255, 255 - i));
    return palette;
}

// Runs of one colour along gradients, with a little noise: compresses like a drawn picture.
QImage makePicture(const QList<QRgb>& palette)
{
    QImage image(SidePx, SidePx, QImage::Format_RGB32);
    quint32 state = 99;
    for (int y = 0; y < SidePx; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < SidePx; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = palette[((x / 24 + y / 40) + ((state >> 28) == 0 ? (state >> 20) & 7 : 0)) & 255];
        }
    }
    return image;
}

void readOurs(benchmark::State& state, const QByteArray& file)
{
    for (auto _ : state) {
        TSpanStream stream(bytesOf(file));
        TXYZImage image;
        image.loadFromStream(stream);
        benchmark::DoNotOptimize(image.image().constBits());
    }
}

void readFloor(benchmark::State& state, const QByteArray& file)
{
    for (auto _ : state) {
        const auto body = std::make_unique_for_overwrite<unsigned char[]>(size_t(BodyBytes));
        uLongf size = uLongf(BodyBytes);
        if (uncompress(body.get(), &size, reinterpret_cast<const Bytef*>(file.constData() + 8), uLong(file.size() - 8)) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(body.get());
    }
}

// A destination of fixed capacity, made once, as the floor's output buffer is: the growth of a
// memory stream is not the writer's cost.
class BufferStream : public TStream {
public:
    explicit BufferStream(size_t capacity) : bytes_(capacity) {}
    void rewind() { position_ = 0; }
    const unsigned char* data() const { return bytes_.data(); }

    std::int64_t read(void*, std::int64_t) override { return 0; }
    std::int64_t write(const void* buffer, std::int64_t count) override
    {
        const std::int64_t n = std::min<std::int64_t>(count, std::int64_t(bytes_.size()) - position_);
        std::memcpy(bytes_.data() + position_, buffer, size_t(n));
        position_ += n;
        return n;
    }
    std::int64_t seek(std::int64_t offset, Origin origin) override
    {
        position_ = (origin == Origin::Begin ? 0 : origin == Origin::Current ? position_ : std::int64_t(bytes_.size())) + offset;
        return position_;
    }

private:
    std::vector<unsigned char> bytes_;
    std::int64_t position_ = 0;
};

void writeOurs(benchmark::State& state, const TXYZImage* image)
{
    BufferStream stream(compressBound(uLong(BodyBytes)) + 8);
    for (auto _ : state) {
        stream.rewind();
        image->saveToStream(stream);
        benchmark::DoNotOptimize(stream.data());
    }
}

void writeFloor(benchmark::State& state, const TXYZImage* image, int level)
{
    std::vector<unsigned char> body(static_cast<size_t>(BodyBytes));
    std::vector<unsigned char> out(compressBound(uLong(BodyBytes)) + 8);
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) {
            body[size_t(3 * i)] = (unsigned char)qRed(image->palette()[i]);
            body[size_t(3 * i + 1)] = (unsigned char)qGreen(image->palette()[i]);
            body[size_t(3 * i + 2)] = (unsigned char)qBlue(image->palette()[i]);
        }
        for (int y = 0; y < SidePx; ++y)
            std::memcpy(body.data() + 768 + qsizetype(y) * SidePx, image->image().constScanLine(y), SidePx);
        uLongf size = uLongf(out.size() - 8);
        if (compress2(out.data() + 8, &size, body.data(), uLong(body.size()), level) != Z_OK) {
            state.SkipWithError("compress2 failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// The process's resident size (VmRSS) or its peak (VmHWM), in KiB.
std::int64_t residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Loads file once with the peak resident size reset just before, and prints the peak beyond
// the size before the load and the decoded image.
void printReadPeak(const QByteArray& file, const char* label)
{
    // Freed memory the allocator still holds would hide new allocations from the resident size.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const std::int64_t before = residentKiB("VmRSS:");
    if (before < 0 || !clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::printf("%s: peak memory not measurable here\n", label);
        return;
    }
    clear.close();
    TSpanStream stream(bytesOf(file));
    TXYZImage image;
    image.loadFromStream(stream);
    const std::int64_t peak = residentKiB("VmHWM:");
    const std::int64_t imageKiB = image.image().sizeInBytes() / 1024;
    const std::int64_t fileKiB = file.size() / 1024;
    std::printf("%s: peak beyond the decoded image %lld KiB (decoded image %lld KiB, file in memory already %lld KiB)\n",
                label, (long long)(peak - before - imageKiB), (long long)imageKiB, (long long)fileKiB);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const QList<QRgb> palette = makePalette();
    std::vector<std::unique_ptr<TXYZImage>> images;
    std::vector<QByteArray> files;
    {
        TXYZImage source;
        source.setImage(makePicture(palette), palette);
        for (TCompressionLevel level : {TCompressionLevel::None, TCompressionLevel::Max}) {
            source.CompressionLevel = level;
            TMemoryStream written;
            source.saveToStream(written);
            files.push_back(qbytes(written.bytes()));
            TSpanStream stream(bytesOf(files.back()));
            images.push_back(std::make_unique<TXYZImage>());
            images.back()->loadFromStream(stream);
            images.back()->CompressionLevel = level;
            printReadPeak(files.back(), level == TCompressionLevel::None ? "read, level 0" : "read, level 9");
        }
    }
    const auto reg = [](const std::string& name, auto&& function, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), function, args...)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    for (size_t i = 0; i < 2; ++i) {
        const std::string level = i == 0 ? "0" : "9";
        reg("read TXYZImage/" + level, readOurs, files[i]);
        reg("read floor/" + level, readFloor, files[i]);
        reg("write TXYZImage/" + level, writeOurs, images[i].get());
        reg("write floor/" + level, writeFloor, images[i].get(), i == 0 ? 0 : 9);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* level : {"0", "9"}) {
        reporter.printRatio(std::string("read 4096 x 4096, level ") + level, std::string("read TXYZImage/") + level,
                            std::string("read floor/") + level);
        reporter.printRatio(std::string("write 4096 x 4096, level ") + level, std::string("write TXYZImage/") + level,
                            std::string("write floor/") + level);
    }
    benchmark::Shutdown();
    return 0;
}
