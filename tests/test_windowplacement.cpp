// A form centred on the screen with the frame its window manager reports: placed by its client
// size at the show, placed again, once, when the frame is reported. Qt's offscreen platform
// stands in for the display (a 1024 x 768 screen, windows without a frame of Qt's own), a
// stand-in for the window manager reports the frames.

#include "platform/form.h"
#include "platform/frameextents.h"

#include <QApplication>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

// Answers the extents it was last given, and tells the watches of a window when it gives new
// ones, as a window manager sets _NET_FRAME_EXTENTS; for as long as it lives.
class StandInWindowManager final : public FrameExtentsWatch::Reporter {
public:
    StandInWindowManager() { FrameExtentsWatch::setReporter(this); }
    ~StandInWindowManager() override { FrameExtentsWatch::setReporter(nullptr); }

    std::optional<QMargins> extentsOf(const QWindow*) const override { return extents; }

    // The watches read the extents when they handle the report: it is handled here, before
    // the extents can change again.
    void frame(QWindow* window, QMargins frame)
    {
        extents = frame;
        FrameExtentsWatch::reportChanged(window);
        QCoreApplication::processEvents();
    }

    std::optional<QMargins> extents;
};

// The main window's client size.
constexpr QSize Client(336, 321);
// Where that client area stands centred on the screen without a frame.
constexpr QPoint ByClientSize((1024 - 336) / 2, (768 - 321) / 2);

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768)); }

    // The frames of test_controls' frameExtents: those openbox, xfwm4 and metacity report.
    void centredInTheReportedFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("origin"); // the frame's top-left corner
        QTest::newRow("openbox") << QMargins(1, 20, 1, 1) << QPoint(343, 213);
        QTest::newRow("xfwm4") << QMargins(5, 29, 5, 5) << QPoint(339, 206);
        QTest::newRow("right and bottom apart") << QMargins(2, 0, 8, 30) << QPoint(339, 208);
        QTest::newRow("no frame") << QMargins() << ByClientSize;
    }

    // The frame is reported already when the form is shown: it is placed in it at once.
    void centredInTheReportedFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(QPoint, origin);
        StandInWindowManager windowManager;
        windowManager.extents = frame;
        TForm form;
        form.resize(Client);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowHandle()->framePosition(), origin);
        QCOMPARE(form.size(), Client);
    }

    void placedAgainOnceTheFrameIsReported_data() { centredInTheReportedFrame_data(); }

    // Until the window manager reports the frame the form stands centred by its client size;
    // the first report centres it in its frame, and later ones leave it where it is.
    void placedAgainOnceTheFrameIsReported()
    {
        QFETCH(QMargins, frame);
        QFETCH(QPoint, origin);
        StandInWindowManager windowManager;
        TForm form;
        form.resize(Client);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWindow* window = form.windowHandle();
        QCOMPARE(window->framePosition(), ByClientSize);

        windowManager.frame(window, frame);
        QCOMPARE(window->framePosition(), origin);

        windowManager.frame(window, QMargins(40, 60, 40, 40));
        QCOMPARE(window->framePosition(), origin);
    }
};

int main(int argc, char* argv[])
{
    // The offscreen platform with one screen of 1024 x 768 and no window frame of its own, so that
    // the only frame is the one reported.
    QTemporaryFile configuration;
    if (!configuration.open())
        return 1;
    configuration.write(R"({"windowFrameMargins": false, "screens": [{"name": "screen", "x": 0, "y": 0,
        "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    configuration.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configuration.fileName()));
    QApplication application(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowplacement.moc"
