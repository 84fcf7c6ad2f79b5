#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Qt's application object for a program that has none (a program of the core reading a
// metafile), made on the offscreen platform (fonts, no display) on a thread of its own, and the
// painting that needs it done there: Qt keeps what a thread caches (fonts, glyphs) to that thread
// and frees it when the thread ends, and the program's own threads, which come and go without
// Qt's knowledge, never touch Qt.
class QtThread {
public:
    // Starts the thread; returns once the application object is made.
    QtThread();
    // Ends the application object on its thread, then the thread.
    ~QtThread();
    QtThread(const QtThread&) = delete;
    QtThread& operator=(const QtThread&) = delete;

    // Runs work on the thread and returns when it is done; one piece of work at a time, callers
    // from several threads waiting their turn. work must not throw.
    void run(const std::function<void()>& work);

private:
    void serve();

    std::mutex turn_; // one caller at a time
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* work_ = nullptr;
    bool ready_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
