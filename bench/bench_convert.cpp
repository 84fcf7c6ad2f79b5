// A batch of the converter, vistrel-xyz run as a user runs it: 1,000 pictures of 320 x 240
// (RGB PNG files of at most 256 colours) converted to XYZ at level 9, and the results back to
// PNG, each measured for the default run (every core), --jobs 1 and --jobs 2, against a floor
// measured in the same run: the same files decoded with libpng and the pixels compressed with
// zlib at the same level in this one process, one file after another, each written to disk.
// The floor to XYZ writes the very bytes the converter writes (checked once before the runs);
// the floor back to PNG writes an indexed PNG through libpng's own writer.
// Aims on two cores: the default run at most 0.7 times the floor's time (default / floor <= 0.7),
// and --jobs 2 at least 1.8 times as fast as --jobs 1 (jobs 1 / jobs 2 >= 1.8). Also one
// 4096 x 4096 XYZ file at level 9 converted to XYZ at level 0, against a floor that reads the
// file, inflates it with one uncompress() and deflates it with one compress2() at level 0 and
// writes it (aim: at most 0.9).

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int WidthPx = 320;
constexpr int HeightPx = 240;
constexpr int Pictures = 1000;
constexpr int Level = 9;
constexpr size_t PixelCount = size_t(WidthPx) * HeightPx;

struct Folders {
    QString pictures; // the PNG inputs
    QString xyz;      // the converter's XYZ outputs, the back run's inputs
    QString floorXYZ;
    QString back;
    QString floorBack;
};

// Sprite-like pictures: bands of colour from a 200-entry palette with specks, each picture its own.
std::vector<png_byte> makePicture(int n)
{
    std::vector<png_byte> rgb(PixelCount * 3);
    quint32 state = quint32(n) * 2654435761u + 1;
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            state = state * 1664525u + 1013904223u;
            int entry = (x / 20 + y / 16 + n) % 200;
            if ((state >> 27) == 0)
                entry = int(state >> 8) % 200;
            png_byte* p = rgb.data() + (size_t(y) * WidthPx + size_t(x)) * 3;
            p[0] = png_byte(entry);
            p[1] = png_byte(entry * 7 + 3);
            p[2] = png_byte(255 - entry);
        }
    }
    return rgb;
}

bool writeInputs(const QString& folder)
{
    for (int n = 0; n < Pictures; ++n) {
        const std::vector<png_byte> rgb = makePicture(n);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = WidthPx;
        image.height = HeightPx;
        image.format = PNG_FORMAT_RGB;
        const QByteArray path = QFile::encodeName(folder + QString("/%1.png").arg(n, 4, 10, QChar('0')));
        if (!png_image_write_to_file(&image, path.constData(), 0, rgb.data(), 0, nullptr))
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const unsigned char* bytes, size_t count)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    return std::fclose(file) == 0 && written;
}

// One PNG to one XYZ file: libpng's decode, the palette in the order colours first occur, one
// compress2() call, one write.
bool floorToXYZ(const QString& input, const QString& output, std::vector<png_byte>& rgb, std::vector<unsigned char>& body,
                std::vector<unsigned char>& file)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, QFile::encodeName(input).constData()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    const size_t pixels = size_t(image.width) * image.height;
    body.assign(768 + pixels, 0);
    std::unordered_map<quint32, unsigned char> index;
    quint32 last = 0xffffffff;
    unsigned char lastIndex = 0;
    for (size_t p = 0; p < pixels; ++p) {
        const png_byte* c = rgb.data() + 3 * p;
        const quint32 key = quint32(c[0]) << 16 | quint32(c[1]) << 8 | c[2];
        if (key != last) {
            auto found = index.find(key);
            if (found == index.end()) {
                if (index.size() == 256)
                    return false;
                found = index.emplace(key, (unsigned char)index.size()).first;
                std::memcpy(body.data() + 3 * found->second, c, 3);
            }
            last = key;
            lastIndex = found->second;
        }
        body[768 + p] = lastIndex;
    }
    file.resize(8 + compressBound(uLong(body.size())));
    std::memcpy(file.data(), "XYZ1", 4);
    file[4] = (unsigned char)(image.width & 255);
    file[5] = (unsigned char)(image.width >> 8);
    file[6] = (unsigned char)(image.height & 255);
    file[7] = (unsigned char)(image.height >> 8);
    uLongf size = uLongf(file.size() - 8);
    if (compress2(file.data() + 8, &size, body.data(), uLong(body.size()), Level) != Z_OK)
        return false;
    return writeFile(output, file.data(), 8 + size);
}

// One XYZ to one indexed PNG: one uncompress() call, libpng's writer with the palette.
bool floorToPng(const QString& input, const QString& output, std::vector<unsigned char>& body)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray file = in.readAll();
    if (file.size() < 8)
        return false;
    const int width = uchar(file[4]) | uchar(file[5]) << 8, height = uchar(file[6]) | uchar(file[7]) << 8;
    body.resize(768 + size_t(width) * size_t(height));
    uLongf size = uLongf(body.size());
    if (uncompress(body.data(), &size, reinterpret_cast<const Bytef*>(file.constData() + 8), uLong(file.size() - 8)) != Z_OK
        || size != body.size())
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    return png_image_write_to_file(&image, QFile::encodeName(output).constData(), 0, body.data() + 768, 0, body.data()) != 0;
}

QStringList filesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (QString& name : names)
        name = folder + '/' + name;
    return names;
}

bool runConverter(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VISTREL_XYZ_TOOL), arguments + QStringList{"--quiet"});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void convertOurs(benchmark::State& state, QString input, QString output, QString to, QStringList options)
{
    for (auto _ : state) {
        if (!runConverter(QStringList{"-r", input, "-o", output, "--to", to} + options)) {
            state.SkipWithError("vistrel-xyz failed");
            break;
        }
    }
}

void toXYZFloor(benchmark::State& state, const Folders* folders)
{
    const QStringList inputs = filesOf(folders->pictures);
    std::vector<png_byte> rgb;
    std::vector<unsigned char> body, file;
    for (auto _ : state) {
        for (const QString& input : inputs) {
            const QString output = folders->floorXYZ + '/' + QFileInfo(input).completeBaseName() + ".xyz";
            if (!floorToXYZ(input, output, rgb, body, file)) {
                state.SkipWithError("floor to XYZ failed");
                return;
            }
        }
    }
}

void backFloor(benchmark::State& state, const Folders* folders)
{
    const QStringList inputs = filesOf(folders->xyz);
    std::vector<unsigned char> body;
    for (auto _ : state) {
        for (const QString& input : inputs) {
            const QString output = folders->floorBack + '/' + QFileInfo(input).completeBaseName() + ".png";
            if (!floorToPng(input, output, body)) {
                state.SkipWithError("floor back to PNG failed");
                return;
            }
        }
    }
}

constexpr int LargeSidePx = 4096;

// The large XYZ file: runs along gradients with specks, at zlib level 9.
bool writeLargeXYZ(const QString& path)
{
    std::vector<unsigned char> body(768 + size_t(LargeSidePx) * LargeSidePx);
    for (size_t i = 0; i < 768; ++i)
        body[i] = (unsigned char)(i * 37);
    quint32 state = 1;
    for (int y = 0; y < LargeSidePx; ++y) {
        for (int x = 0; x < LargeSidePx; ++x) {
            state = state * 1664525u + 1013904223u;
            body[768 + size_t(y) * LargeSidePx + size_t(x)] =
                (unsigned char)((state >> 28) == 0 ? state >> 20 : (x / 64 + y / 48) % 250);
        }
    }
    std::vector<unsigned char> file(8 + compressBound(uLong(body.size())));
    std::memcpy(file.data(), "XYZ1\0\x10\0\x10", 8);
    uLongf size = uLongf(file.size() - 8);
    return compress2(file.data() + 8, &size, body.data(), uLong(body.size()), 9) == Z_OK
           && writeFile(path, file.data(), 8 + size);
}

void largeToStoredOurs(benchmark::State& state, QString input, QString output)
{
    for (auto _ : state) {
        QFile::remove(output);
        if (!runConverter({input, output, "--level", "0"})) {
            state.SkipWithError("vistrel-xyz failed");
            break;
        }
    }
}

void largeToStoredFloor(benchmark::State& state, QString input, QString output)
{
    std::vector<unsigned char> body(768 + size_t(LargeSidePx) * LargeSidePx);
    for (auto _ : state) {
        QFile::remove(output);
        QFile in(input);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the large file");
            break;
        }
        const QByteArray file = in.readAll();
        uLongf size = uLongf(body.size());
        std::vector<unsigned char> out(8 + compressBound(uLong(body.size())));
        uLongf outSize = uLongf(out.size() - 8);
        if (uncompress(body.data(), &size, reinterpret_cast<const Bytef*>(file.constData() + 8), uLong(file.size() - 8)) != Z_OK
            || compress2(out.data() + 8, &outSize, body.data(), uLong(body.size()), 0) != Z_OK) {
            state.SkipWithError("floor failed");
            break;
        }
        std::memcpy(out.data(), file.constData(), 8);
        if (!writeFile(output, out.data(), 8 + outSize)) {
            state.SkipWithError("floor could not write");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    Folders folders{dir.filePath("pictures"), dir.filePath("xyz"), dir.filePath("floor-xyz"), dir.filePath("back"),
                    dir.filePath("floor-back")};
    for (const QString& folder : {folders.pictures, folders.floorXYZ, folders.floorBack})
        QDir().mkpath(folder);
    const QString large = dir.filePath("large.xyz");
    if (!writeInputs(folders.pictures) || !runConverter({"-r", folders.pictures, "-o", folders.xyz})
        || !writeLargeXYZ(large)) {
        std::fprintf(stderr, "bench_convert: the inputs could not be made\n");
        return 1;
    }
    {
        // The floor writes what the converter writes.
        std::vector<png_byte> rgb;
        std::vector<unsigned char> body, file;
        const QString sample = folders.floorXYZ + "/sample.xyz";
        QFile ours(folders.xyz + "/0000.xyz"), floor(sample);
        const bool same = floorToXYZ(folders.pictures + "/0000.png", sample, rgb, body, file) && ours.open(QIODevice::ReadOnly)
            && floor.open(QIODevice::ReadOnly) && ours.readAll() == floor.readAll();
        std::printf("floor to XYZ writes the converter's bytes: %s\n", same ? "yes" : "NO");
        QFile::remove(sample);
    }

    const auto reg = [](const std::string& name, auto&& function, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), function, args...)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    };
    reg("to XYZ floor", toXYZFloor, &folders);
    reg("to XYZ default", convertOurs, folders.pictures, folders.xyz, QString("xyz"), QStringList{});
    reg("to XYZ jobs 1", convertOurs, folders.pictures, folders.xyz, QString("xyz"), QStringList{"--jobs", "1"});
    reg("to XYZ jobs 2", convertOurs, folders.pictures, folders.xyz, QString("xyz"), QStringList{"--jobs", "2"});
    reg("back floor", backFloor, &folders);
    reg("back default", convertOurs, folders.xyz, folders.back, QString("png"), QStringList{});
    reg("back jobs 1", convertOurs, folders.xyz, folders.back, QString("png"), QStringList{"--jobs", "1"});
    reg("back jobs 2", convertOurs, folders.xyz, folders.back, QString("png"), QStringList{"--jobs", "2"});
    reg("large to level 0 floor", largeToStoredFloor, large, dir.filePath("large-floor.xyz"));
    reg("large to level 0", largeToStoredOurs, large, dir.filePath("large-ours.xyz"));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("1,000 PNG to XYZ, default run against the floor (aim <= 0.7)", "to XYZ default", "to XYZ floor");
    reporter.printRatio("1,000 PNG to XYZ, --jobs 1 against --jobs 2 (aim >= 1.8)", "to XYZ jobs 1", "to XYZ jobs 2");
    reporter.printRatio("1,000 XYZ to PNG, default run against the floor (aim <= 0.7)", "back default", "back floor");
    reporter.printRatio("1,000 XYZ to PNG, --jobs 1 against --jobs 2 (aim >= 1.8)", "back jobs 1", "back jobs 2");
    reporter.printRatio("4096 x 4096 XYZ to XYZ at level 0 against inflate and deflate (aim <= 0.9)", "large to level 0",
                        "large to level 0 floor");
    benchmark::Shutdown();
    return 0;
}
