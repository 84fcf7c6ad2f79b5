// Loading a 4000 x 3000 BMP file through TBitmap (whole file read, headers checked, pixels
// decoded into Format_RGB32) against Qt's own BMP reader on the same file, converted to the same
// format. Three layouts: 24 bits per pixel, 8 bits with a palette, and RLE8. Prints ours / Qt
// per layout.

#include "kinds/bitmap.h"
#include "tests/littleendian.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int WidthPx = 4000;
constexpr int HeightPx = 3000;

// Gradients with a little noise on top, so that rows differ like a photograph's.
QImage noisyImage()
{
    QImage image(WidthPx, HeightPx, QImage::Format_RGB32);
    quint32 state = 77;
    for (int y = 0; y < HeightPx; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < WidthPx; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29);
            line[x] = qRgb((x / 16 + noise) & 0xFF, (y / 12 + noise) & 0xFF, ((x + y) / 28) & 0xFF);
        }
    }
    return image;
}

QByteArray savedByQt(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Flat bands of 1 to 40 pixels over 64 grey levels, as drawings and screenshots have them.
QImage bandedIndexed()
{
    QImage image(WidthPx, HeightPx, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 64; ++i)
        palette.append(qRgb(4 * i, 4 * i, 4 * i));
    image.setColorTable(palette);
    quint32 state = 5;
    for (int y = 0; y < HeightPx; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < WidthPx;) {
            state = state * 1664525u + 1013904223u;
            const int run = std::min(WidthPx - x, 1 + int(state >> 27) + int((state >> 8) % 10));
            std::fill(line + x, line + x + run, uchar((state >> 16) % 64));
            x += run;
        }
    }
    return image;
}


// The indexed image as an RLE8 BMP: encoded runs of up to 255 pixels, an end of line after each
// row and the end of the bitmap.
QByteArray rle8File(const QImage& image)
{
    QByteArray codes;
    for (int y = image.height() - 1; y >= 0; --y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width();) {
            int run = 1;
            while (x + run < image.width() && run < 255 && line[x + run] == line[x])
                ++run;
            codes.append(char(run)).append(char(line[x]));
            x += run;
        }
        codes.append('\0').append('\0');
    }
    codes.append('\0').append('\1');
    const QList<QRgb> palette = image.colorTable();
    const quint32 offBits = 14 + 40 + 4 * quint32(palette.size());
    QByteArray out("BM");
    append32(out, offBits + quint32(codes.size()));
    append32(out, 0);
    append32(out, offBits);
    append32(out, 40);
    append32(out, quint32(image.width()));
    append32(out, quint32(image.height()));
    append16(out, 1);
    append16(out, 8);
    append32(out, 1);
    append32(out, quint32(codes.size()));
    append32(out, 0);
    append32(out, 0);
    append32(out, quint32(palette.size()));
    append32(out, 0);
    for (QRgb color : palette) {
        const char entry[4] = {char(qBlue(color)), char(qGreen(color)), char(qRed(color)), 0};
        out.append(entry, 4);
    }
    return out + codes;
}

void loadOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        TBitmap bitmap;
        bitmap.loadFromFile(path);
        benchmark::DoNotOptimize(bitmap.image().constBits());
    }
}

void loadQt(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        const QImage image = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) {
            state.SkipWithError("Qt refused the file");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QImage indexed = bandedIndexed();
    const struct {
        std::string label;
        QByteArray bytes;
    } layouts[] = {
        {"24 bit", savedByQt(noisyImage())},
        {"8 bit", savedByQt(indexed)},
        {"RLE8", rle8File(indexed)},
    };
    for (const auto& layout : layouts) {
        const QString path = dir.filePath(QString::fromStdString(layout.label).replace(' ', '-') + ".bmp");
        QFile file(path);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(layout.bytes) != layout.bytes.size()) {
            std::fprintf(stderr, "could not write the test BMP files\n");
            return 1;
        }
        file.close();
        for (auto* b : {benchmark::RegisterBenchmark(("TBitmap " + layout.label).c_str(), loadOurs, path),
                        benchmark::RegisterBenchmark(("Qt " + layout.label).c_str(), loadQt, path)})
            b->Unit(benchmark::kMillisecond)->Repetitions(7)->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& layout : layouts)
        reporter.printRatio("BMP 4000 x 3000, " + layout.label, "TBitmap " + layout.label, "Qt " + layout.label);
    benchmark::Shutdown();
    return 0;
}
