// Painting the screen area while the picture moves, with a 4000 x 3000 background scaled into
// the 320 x 240 view and a 48 x 64 keyed picture over it, against the least any repaint of that
// area costs: one 320 x 240 image blitted by a bare widget. Prints ours / bare and the time of
// one repaint; a drag step must repaint in far less than a millisecond.

#include "bench/benchimages.h"
#include "bench/ratioreporter.h"
#include "platform/panel.h"
#include "view/imageview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <memory>

namespace {

void repaintWithMovingPicture(benchmark::State& state)
{
    TPanel panel;
    panel.resize(320, 240);
    auto* background = new TImage(&panel);
    background->setGeometry(0, 0, 320, 240);
    background->setCenter(true);
    background->setProportional(true);
    background->setStretch(true);
    background->setTransparent(true);
    background->picture().setGraphic(bitmapOf(noisyImage(4000, 3000)));
    auto* picture = new TImage(&panel);
    picture->setTransparent(true);
    picture->setAutoSize(true);
    picture->picture().setGraphic(keyedBitmap(48, 64));
    // Shown, as in use: a hidden widget would take its pending resize at every rendering and
    // rebuild its cache each time.
    panel.show();
    QApplication::processEvents();
    // The panel and its views paint into an image as they paint into the window.
    QImage target(320, 240, QImage::Format_ARGB32_Premultiplied);
    panel.render(&target);

    int step = 0;
    for (auto _ : state) {
        picture->setLeft(100 + (step++ % 2));
        panel.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The least a repaint of the area costs: one prepared 320 x 240 image, blitted.
void repaintBare(benchmark::State& state)
{
    const QImage area = noisyImage(320, 240);
    QImage target(320, 240, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, area);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (auto* b : {benchmark::RegisterBenchmark("view repaint", repaintWithMovingPicture),
                    benchmark::RegisterBenchmark("bare blit", repaintBare)})
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("repaint of the 320 x 240 area with a moved picture", "view repaint", "bare blit");
    benchmark::Shutdown();
    return 0;
}
