#include "platform/windowplacement.h"

#include "platform/frameextents.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

QSize outerSize(QSize client, QMargins frame)
{
    return client.grownBy(frame);
}

void WindowPlacement::atFirstShow(QWidget* window, Origin origin)
{
    new WindowPlacement(window, std::move(origin));
}

WindowPlacement::WindowPlacement(QWidget* window, Origin origin)
    : QObject(window), window_(window), origin_(std::move(origin))
{
    window_->installEventFilter(this);
}

// While the window manager reparents the window, Qt may report a frame smaller than the window
// itself (1 x 1 was seen); only a frame around the whole window counts.
bool WindowPlacement::frameKnownToQt() const
{
    const QSize frame = window_->frameGeometry().size();
    const QSize client = window_->size();
    return frame != client && frame.width() >= client.width() && frame.height() >= client.height();
}

void WindowPlacement::place(QSize outer)
{
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    // The first placement happens before the native window is mapped; giving the frame's position
    // makes Qt ask the X11 window manager for north-west gravity, so that later requests, too,
    // place the frame's corner, whatever Qt itself knows of the frame at that moment.
    const QPoint origin = origin_(outer);
    if (QWindow* handle = window_->windowHandle())
        handle->setFramePosition(origin);
    else
        window_->move(origin);
}

void WindowPlacement::placeInFrame(QMargins frame)
{
    if (done_)
        return;
    place(outerSize(window_->size(), frame));
    finish();
}

void WindowPlacement::waitForFrame()
{
    QWindow* handle = window_->windowHandle();
    if (!handle)
        return;
    // On X11 only the extents the window manager reports count: the frame Qt finds by walking
    // the window tree can include invisible borders (metacity's frame window is 26 px wider on
    // each side than the frame it draws) or be read before the window manager has framed the
    // window.
    if (!FrameExtentsWatch::available()) {
        handle->installEventFilter(this);
        return;
    }
    watch_ = new FrameExtentsWatch(handle, [this](QMargins frame) { placeInFrame(frame); });
    if (const std::optional<QMargins> frame = watch_->current())
        placeInFrame(*frame);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (done_)
        return false;
    if (watched == window_ && type == QEvent::Show && !shown_) {
        shown_ = true;
        if (!FrameExtentsWatch::available() && frameKnownToQt()) {
            place(window_->frameGeometry().size());
            finish();
            return false;
        }
        place(window_->size());
        waitForFrame();
    } else if (shown_ && (type == QEvent::Expose || type == QEvent::Move) && frameKnownToQt()) {
        place(window_->frameGeometry().size());
        finish();
    }
    return false;
}

void WindowPlacement::finish()
{
    done_ = true;
    if (QWindow* handle = window_->windowHandle())
        handle->removeEventFilter(this);
    window_->removeEventFilter(this);
    if (watch_)
        watch_->deleteLater();
    deleteLater();
}
