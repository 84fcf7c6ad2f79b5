#pragma once

#include <QString>

#include <exception>
#include <utility>

// Where the two failure boxes go: by default modal message boxes, in tests a recorder.
class FailureSink {
public:
    virtual ~FailureSink();
    // The failure display's box: error icon, one OK button, modal for the application.
    virtual void showFailure(const QString& caption, const QString& text) = 0;
    // The last-resort failure box: error icon, one OK button, no owner window.
    virtual void showLastResort(const QString& caption, const QString& text) = 0;
};

// The one place where failures reach the user. A failure of type EAbort is dropped silently; any
// other Exception is shown with its message (full-stop rule) under the application title; a
// failure that is not an Exception gets the last-resort text with caption "Anwendungsfehler".
// Before anything is shown, a view that holds the mouse capture gives it up.
class FailureDisplay {
public:
    static FailureDisplay& instance();

    // nullptr restores the message boxes. The sink is not owned.
    void setSink(FailureSink* sink) { sink_ = sink; }
    FailureSink& sink();

    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // The display of the running application; the program carries on afterwards.
    void show(std::exception_ptr failure) noexcept;
    // A failure before the event loop runs: the last-resort box for any kind of failure.
    void showLastResort(std::exception_ptr failure) noexcept;

private:
    FailureDisplay() = default;

    FailureSink* sink_ = nullptr;
    QString title_;
};

// Runs f under the failure display: a failure ends f, is shown, and guarded answers false.
template <class F>
bool guarded(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        FailureDisplay::instance().show(std::current_exception());
        return false;
    }
}
