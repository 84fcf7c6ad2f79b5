// The XYZ image plugin and the thumbnailer against our own reader, on one 4096 x 4096 file at
// zlib level 9 read from disk, measured in the same run:
//  - QImageReader through the plugin against XYZReader::read of the indices (the same codec;
//    aim: at most 1.1 x);
//  - a 128-pixel thumbnail as vistrel-xyz-thumbnailer makes it (read the indices, scale down)
//    against reading the file (aim: at most 1.2 x).

#include "base/filestream.h"
#include "formats/xyz/xyzreader.h"
#include "formats/xyz/xyzwriter.h"
#include "imaging/qtraster.h"
#include "platform/qtpaths.h"
#include "thumbnailer/thumbnail.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

constexpr int SidePx = 4096;

// Runs of one colour along gradients, with a little noise: compresses like a drawn picture.
QImage makePicture()
{
    QImage image(SidePx, SidePx, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.append(qRgb(i, (i * 37 + 11) & 255, 255 - i));
    image.setColorTable(palette);
    quint32 state = 99;
    for (int y = 0; y < SidePx; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < SidePx; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = uchar((x / 24 + y / 40) + ((state >> 28) == 0 ? (state >> 20) & 7 : 0));
        }
    }
    return image;
}

void readOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TFileStream file(QtPaths::toPath(path), TFileStream::Mode::OpenRead);
        const RasterImage decoded = XYZReader::read(file);
        benchmark::DoNotOptimize(decoded.bits());
    }
}

void readQt(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.format() != QImage::Format_Indexed8) {
            state.SkipWithError("the plugin did not read the file");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void thumbnail(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TFileStream file(QtPaths::toPath(path), TFileStream::Mode::OpenRead);
        const RasterImage small = Thumbnail::scaledDown(XYZReader::read(file), 128);
        benchmark::DoNotOptimize(small.bits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths({QStringLiteral(VISTREL_PLUGIN_DIR)});
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.xyz");
    {
        TFileStream file(QtPaths::toPath(path), TFileStream::Mode::Create);
        const QImage picture = makePicture();
        const QList<QRgb> palette = picture.colorTable();
        XYZWriter::writeIndexed(file, QtRaster::view(picture), std::vector<Argb::Color>(palette.begin(), palette.end()), 9);
    }
    const auto reg = [](const std::string& name, auto&& function, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), function, args...)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    reg("read XYZReader indices", readOurs, path);
    reg("read QImageReader", readQt, path);
    reg("thumbnail 128", thumbnail, path);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("QImageReader against our reader (aim <= 1.1)", "read QImageReader", "read XYZReader indices");
    reporter.printRatio("thumbnail 128 against reading (aim <= 1.2)", "thumbnail 128", "read XYZReader indices");
    benchmark::Shutdown();
    return 0;
}
