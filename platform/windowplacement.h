#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <functional>

class FrameExtentsWatch;
class QWidget;

// The outer size of a window whose client area is client, in a frame of the given extents.
QSize outerSize(QSize client, QMargins frame);

// Places a top-level window where origin(outer size) says, once, when it is first shown; the
// origin is the top-left corner of the frame. Where a window manager frames the window, the
// frame becomes known only some time after the show: until then the window stands where its
// client size puts it, and it is placed again, once, as soon as the frame is known (on X11 the
// first _NET_FRAME_EXTENTS the window manager sets, or its first configure notification while
// the property is set; elsewhere the frame Qt reports). Afterwards the window stays wherever
// the user moves it. A maximised, minimised or full-screen window is left where it is.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    using Origin = std::function<QPoint(QSize outerSize)>;

    // The placement lives as long as the window or until it is done.
    static void atFirstShow(QWidget* window, Origin origin);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, Origin origin);
    void place(QSize outer);
    void placeInFrame(QMargins frame);
    void waitForFrame();
    void finish();
    bool frameKnownToQt() const;

    QWidget* window_;
    Origin origin_;
    bool shown_ = false;
    bool done_ = false;
    QPointer<FrameExtentsWatch> watch_;
};
