// Turns SIGINT and SIGTERM into a stop request without work in a signal handler: the
// signals are blocked in every thread and one thread waits for them with sigwait.
#pragma once

#include <atomic>
#include <functional>
#include <pthread.h>
#include <thread>

namespace iaxcli {

class SignalWatcher
{
public:
    // Call before any other thread starts, so they all inherit the blocked signals.
    explicit SignalWatcher(std::function<void()> onStop);
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    [[nodiscard]] bool stopRequested() const { return m_stopRequested.load(); }

private:
    void watch();

    std::function<void()> m_onStop;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_closing{false};
    pthread_t m_thread{};
    std::thread m_watcher;
};

} // namespace iaxcli
