/*
 * Turns a caught failure into at most one box. show() and showLastResort() rethrow the exception
 * inside describe() to reduce it to a Described record, then hand a caption and text to the
 * current sink, which is the message-box sink unless setSink() named another. In show() the
 * record's flags choose between silence, the ordinary box and the last-resort box;
 * showLastResort() does not look at them.
 */
#include "platform/failuredisplay.h"

#include "base/exceptions.h"
#include "platform/codelocation.h"
#include "platform/failuretext.h"
#include "platform/focusreturn.h"
#include "platform/mousecapture.h"
#include "platform/platformtext.h"

#include <QApplication>
#include <QMessageBox>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif
#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

namespace {

// A message box whose caption bar shows the close button only and whose size is fixed, as
// window managers that honour the hints show it (openbox keeps its own minimise and maximise
// buttons whatever they say).
void prepareBox(QMessageBox& box)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    box.setWindowModality(Qt::ApplicationModal);
}

class MessageBoxSink final : public FailureSink {
public:
    void showFailure(const QString& caption, const QString& text) override
    {
        // The box is modal for the whole application; afterwards the window that was active
        // and the control that had the focus get them back.
        const FocusReturn focusReturn;
        // focusReturn is declared before the box and so destroyed after it, which hands activation
        // and focus back once the box is gone.
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, focusReturn.activeWindow());
        prepareBox(box);
        box.exec();
    }

    void showLastResort(const QString& caption, const QString& text) override
    {
        // No widget can be built before the application object exists, so a failure that early
        // gets no box.
        if (!QApplication::instance())
            return;
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        prepareBox(box);
        box.exec();
    }
};

struct Described {
    QString className;
    QString message;
    const void* address = nullptr;
    bool isException = false;
    bool isAbort = false;
};

QString demangled(const std::type_info& type)
{
#if defined(__GNUC__)
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter. For example
    // "St13runtime_error" becomes "std::runtime_error"; if demangling fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(type.name());
}

Described describe(std::exception_ptr failure)
{
    Described d;
    try {
        // Rethrowing lets the handlers sort the failure by type. They run from derived to base:
        // EAbort is an Exception and std::bad_alloc a std::exception, so either would be swallowed
        // by its base if that came first.
        std::rethrow_exception(failure);
    } catch (const EAbort& e) {
        d = {QString::fromUtf8(e.className()), QString::fromStdString(e.message()), e.raiseAddress(), true, true};
    } catch (const Exception& e) {
        d = {QString::fromUtf8(e.className()), QString::fromStdString(e.message()), e.raiseAddress(), true, false};
    } catch (const std::bad_alloc&) {
        // Counts as an Exception although it is not one, so show() gives running out of memory the
        // ordinary box with a stored text.
        d = {QStringLiteral("EOutOfMemory"), QString::fromUtf8(PlatformText::OutOfMemory), nullptr, true, false};
    } catch (const std::exception& e) {
        // Only the type name is kept; isException stays false, which leads show() to the
        // last-resort box.
        d.className = demangled(typeid(e));
    } catch (...) {
        d.className = QStringLiteral("Exception");
    }
    return d;
}

QString lastResortText(const Described& d)
{
    const CodeLocation where = locateCode(d.address);
    return FailureText::forLastResort(d.className, where.moduleFileName, where.offset, d.message);
}

} // namespace

FailureSink::~FailureSink() = default;

FailureDisplay& FailureDisplay::instance()
{
    static FailureDisplay display;
    return display;
}

FailureSink& FailureDisplay::sink()
{
    static MessageBoxSink messageBoxes;
    if (sink_)
        return *sink_;
    return messageBoxes;
}

void FailureDisplay::show(std::exception_ptr failure) noexcept
{
    try {
        const Described d = describe(failure);
        if (d.isAbort)
            return;
        // Comes after the abort check, so a silently dropped EAbort leaves a running mouse capture
        // alone.
        MouseCapture::cancelMode();
        if (d.isException)
            sink().showFailure(title_, FailureText::forDisplay(d.message));
        else
            sink().showLastResort(QString::fromUtf8(PlatformText::ApplicationErrorCaption), lastResortText(d));
    } catch (...) {
        // Nothing is left to show a failure of the display itself with.
    }
}

void FailureDisplay::showLastResort(std::exception_ptr failure) noexcept
{
    try {
        // There is no abort check here: an EAbort is shown like any other failure.
        sink().showLastResort(QString::fromUtf8(PlatformText::ApplicationErrorCaption), lastResortText(describe(failure)));
    } catch (...) {
    }
}
