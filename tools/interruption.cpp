#include "tools/interruption.h"

#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include <pthread.h>
#include <unistd.h>

namespace Interruption {

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

struct Table {
    std::mutex lock;
    std::unordered_multiset<std::string> names; // native names, as unlink takes them
    bool stopping = false;
    std::function<void(const char*)> report;
};

// Never destroyed: the watching thread may use it while the process exits.
Table& table()
{
    static Table* const t = new Table;
    return *t;
}

sigset_t signalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : Signals)
        sigaddset(&set, s);
    return set;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "a signal";
}

[[noreturn]] void removeAndDie(int signal)
{
    // The lock is kept: no worker makes another temporary file from here on.
    table().lock.lock();
    for (const std::string& name : table().names)
        ::unlink(name.c_str());
    if (table().report)
        table().report(signalName(signal));
    std::signal(signal, SIG_DFL);
    const sigset_t set = signalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal); // not reached: the default action of each signal ends the process
}

} // namespace

struct Watch::State {
    sigset_t previousMask;
    std::thread watcher;
};

Watch::Watch() : state_(std::make_unique<State>())
{
    const sigset_t set = signalSet();
    pthread_sigmask(SIG_BLOCK, &set, &state_->previousMask);
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        table().stopping = false;
    }
    state_->watcher = std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            {
                const std::lock_guard<std::mutex> guard(table().lock);
                if (table().stopping)
                    return;
            }
            removeAndDie(signal);
        }
    });
}

Watch::~Watch()
{
    {
        const std::lock_guard<std::mutex> guard(table().lock);
        table().stopping = true;
    }
    // Wakes the watcher, directed at its thread alone; a signal sent to the process meanwhile
    // stays pending and is delivered when the mask is restored below.
    pthread_kill(state_->watcher.native_handle(), SIGTERM);
    state_->watcher.join();
    pthread_sigmask(SIG_SETMASK, &state_->previousMask, nullptr);
}

void addTemporary(const std::function<std::filesystem::path()>& create)
{
    const std::lock_guard<std::mutex> guard(table().lock);
    table().names.insert(create().native());
}

void forgetTemporary(const std::filesystem::path& name)
{
    const std::lock_guard<std::mutex> guard(table().lock);
    const auto found = table().names.find(name.native());
    if (found != table().names.end())
        table().names.erase(found);
}

Report::Report(std::function<void(const char* signal)> report)
{
    const std::lock_guard<std::mutex> guard(table().lock);
    table().report = std::move(report);
}

Report::~Report()
{
    const std::lock_guard<std::mutex> guard(table().lock);
    table().report = nullptr;
}

} // namespace Interruption
