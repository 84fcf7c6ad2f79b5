#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

// Places a top-level window where origin(outer size) says, once, when it is first shown. Where
// a window manager frames the window, the frame's size becomes known only some time after the
// show; the placement is then made again as soon as it is. A window activated before that is
// placed by its own size for the time being.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    using Origin = std::function<QPoint(QSize outerSize)>;

    // The placement lives as long as the window or until it is done.
    static void atFirstShow(QWidget* window, Origin origin);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, Origin origin);
    void place();
    void finish();
    bool frameKnown() const;

    QWidget* window_;
    Origin origin_;
    bool shown_ = false;
};
