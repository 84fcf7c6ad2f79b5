#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Remembers, while a modal box or dialog is open, which window was active and which control had
// the focus, and gives both back when it goes out of scope.
class FocusReturn {
public:
    FocusReturn() : active_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    ~FocusReturn()
    {
        if (active_)
            active_->activateWindow();
        if (focus_)
            focus_->setFocus(Qt::OtherFocusReason);
    }

    QWidget* activeWindow() const { return active_; }

private:
    QPointer<QWidget> active_;
    QPointer<QWidget> focus_;
};
