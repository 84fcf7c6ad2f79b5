// One drag step of the real main window: a mouse move over the picture that changes both
// coordinates, with the two text-changed runs it starts and the repaint of the 320 x 240 screen
// area, a 640 x 480 background scaled into it and a 200 x 150 keyed picture over it. Measured
// against one bare repaint of the same panel with nothing moved, in the same run; the target is
// at most 3 x that repaint.

#include "app/vistrel.h"
#include "bench/benchimages.h"
#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

struct LoadedWindow {
    LoadedWindow()
    {
        window.Background->picture().setGraphic(bitmapOf(noisyImage(640, 480)));
        window.Picture->picture().setGraphic(keyedBitmap(200, 150));
        window.Picture->setLeft(60);
        window.Picture->setTop(45);
        // Shown, as in use: a hidden widget would take its pending resize at every rendering.
        window.show();
        QApplication::processEvents();
        // The panel paints into an image as it paints into the window.
        window.GrpPanel->render(&target);
    }

    TVistrel window;
    QImage target{320, 240, QImage::Format_ARGB32_Premultiplied};
};

void dragStep(benchmark::State& state)
{
    LoadedWindow loaded;
    TVistrel& window = loaded.window;
    window.PictureMouseDown(Qt::LeftButton, Qt::NoModifier, 100, 75);
    int step = 0;
    for (auto _ : state) {
        // Alternately one pixel down-right and back: both texts change at every step.
        const int d = (step++ % 2) ? -1 : 1;
        window.PictureMouseMove(Qt::NoModifier, 100 + d, 75 + d);
        window.GrpPanel->render(&loaded.target);
        benchmark::DoNotOptimize(loaded.target.constBits());
    }
    window.PictureMouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
}

void bareRepaint(benchmark::State& state)
{
    LoadedWindow loaded;
    for (auto _ : state) {
        loaded.window.GrpPanel->render(&loaded.target);
        benchmark::DoNotOptimize(loaded.target.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (auto* b : {benchmark::RegisterBenchmark("drag step", dragStep),
                    benchmark::RegisterBenchmark("bare repaint", bareRepaint)})
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("drag step against a bare repaint of the panel (target at most 3)", "drag step", "bare repaint");
    benchmark::Shutdown();
    return 0;
}
