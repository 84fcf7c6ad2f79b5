#include "platform/windowplacement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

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
bool WindowPlacement::frameKnown() const
{
    const QSize frame = window_->frameGeometry().size();
    const QSize client = window_->size();
    return frame != client && frame.width() >= client.width() && frame.height() >= client.height();
}

void WindowPlacement::place()
{
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QPoint origin = origin_(frameKnown() ? window_->frameGeometry().size() : window_->size());
    if (QWindow* handle = window_->windowHandle())
        handle->setFramePosition(origin);
    else
        window_->move(origin);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == window_ && type == QEvent::Show && !shown_) {
        shown_ = true;
        place();
        if (frameKnown())
            finish();
        else if (QWindow* handle = window_->windowHandle())
            handle->installEventFilter(this);
    } else if (shown_ && (type == QEvent::Expose || type == QEvent::Move || type == QEvent::WindowActivate)) {
        // Placed again once the frame is known; until then, an activated window stands where
        // its client size puts it.
        const bool known = frameKnown();
        if (known || type == QEvent::WindowActivate)
            place();
        if (known)
            finish();
    }
    return false;
}

void WindowPlacement::finish()
{
    if (QWindow* handle = window_->windowHandle())
        handle->removeEventFilter(this);
    window_->removeEventFilter(this);
    deleteLater();
}
