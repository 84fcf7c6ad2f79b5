#include "formats/metafile/qtthread.h"

#include <QGuiApplication>

namespace {

void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

QtThread::QtThread()
{
    // The programs report on standard error only what they were asked to do and why a file
    // failed: Qt's own notes are not for their users.
    qInstallMessageHandler(dropQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
}

QtThread::~QtThread()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void QtThread::run(const std::function<void()>& work)
{
    const std::lock_guard turn(turn_);
    std::unique_lock lock(mutex_);
    work_ = &work;
    changed_.notify_all();
    changed_.wait(lock, [this] { return work_ == nullptr; });
}

void QtThread::serve()
{
    static int argc = 1;
    static char name[] = "vistrel2000";
    static char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    std::unique_lock lock(mutex_);
    ready_ = true;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [this] { return work_ || stopping_; });
        if (work_) {
            (*work_)();
            work_ = nullptr;
            changed_.notify_all();
        } else {
            return;
        }
    }
}
