/*
 * Ties the main form's lifetime and the event loop to the application object. createMainForm() has
 * to come before run(), which shows the form and enters the loop. The title is not stored here but
 * passed on to the failure display.
 */
#include "platform/application.h"

#include "platform/classicstyle.h"
#include "platform/failuredisplay.h"

#include <QIcon>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

enum class ShowCommand { Normal, Maximized, Minimized };

ShowCommand startupShowCommand()
{
#if defined(Q_OS_WIN)
    STARTUPINFOW info {};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    // wShowWindow holds a meaningful value only when this flag is set.
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        if (info.wShowWindow == SW_SHOWMAXIMIZED)
            return ShowCommand::Maximized;
        if (info.wShowWindow == SW_SHOWMINNOACTIVE)
            return ShowCommand::Minimized;
    }
#endif
    return ShowCommand::Normal;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new ClassicStyle);
    const QIcon icon(QStringLiteral(":/MAINICON"));
    if (!icon.isNull())
        setWindowIcon(icon);
}

TApplication::~TApplication()
{
    // Widgets must not outlive QApplication; the form goes here while this object is still
    // complete.
    destroyMainForm();
}

void TApplication::setTitle(const QString& title)
{
    FailureDisplay::instance().setTitle(title);
}

QString TApplication::title() const
{
    return FailureDisplay::instance().title();
}

QWidget& TApplication::createMainForm(const std::function<std::unique_ptr<QWidget>()>& make)
{
    // The old form is destroyed before the new one is made. If make() throws, mainForm_ is already
    // null.
    mainForm_.reset();
    mainForm_ = make();
    return *mainForm_;
}

int TApplication::run()
{
    if (!mainForm_)
        return 0;
    switch (startupShowCommand()) {
    case ShowCommand::Maximized:
        mainForm_->showMaximized();
        break;
    case ShowCommand::Minimized:
        mainForm_->showMinimized();
        break;
    case ShowCommand::Normal:
        mainForm_->show();
        break;
    }
    return exec();
}

void TApplication::destroyMainForm()
{
    mainForm_.reset();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // Qt's event loop is not made for exceptions passing through it, so each delivery runs inside
    // guarded(). handled is set only when delivery returns, and otherwise stays false.
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
