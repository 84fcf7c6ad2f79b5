#include "windowplacement.h"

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

bool WindowPlacement::frameKnown() const
{
    return window_->frameGeometry().size() != window_->size();
}

void WindowPlacement::place()
{
    if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QPoint origin = origin_(window_->frameGeometry().size());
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
        if (frameKnown()) {
            deleteLater();
        } else if (QWindow* handle = window_->windowHandle()) {
            handle->installEventFilter(this);
        }
    } else if (shown_ && (type == QEvent::Expose || type == QEvent::WindowActivate)) {
        if (frameKnown() || type == QEvent::WindowActivate) {
            place();
            if (QWindow* handle = window_->windowHandle())
                handle->removeEventFilter(this);
            window_->removeEventFilter(this);
            deleteLater();
        }
    }
    return false;
}
