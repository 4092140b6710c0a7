#pragma once
// The single poll() loop that owns the engine's sockets and timers. Only the thread that runs
// the loop touches what it drives; other threads hand work over with post(), which wakes it.
// Timers are fixed slots armed and disarmed in place, so the steady path allocates nothing.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <poll.h>

#include "transport/Clock.h"

namespace iax2 {

class EventLoop
{
public:
    using Callback = std::function<void()>;
    using TimerId = std::size_t;

    explicit EventLoop(const Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    [[nodiscard]] const Clock& clock() const { return m_clock; }

    // Loop thread only. A readable handler must not add or remove watches while it runs.
    void watchReadable(int fd, Callback onReadable);
    void unwatch(int fd);
    [[nodiscard]] TimerId addTimer(Callback onExpiry);
    void arm(TimerId timer, Millis due);
    void disarm(TimerId timer);

    // Any thread.
    void post(Callback command);
    void stop();

    // Waits at most maxWait for a readable fd, a due timer or a posted command, and handles what
    // is ready. False once stop() was called.
    bool runOnce(Millis maxWait);
    // Runs until stop().
    void run();

private:
    struct Watch
    {
        int fd;
        Callback onReadable;
    };
    struct Timer
    {
        Callback onExpiry;
        std::optional<Millis> due;
    };

    [[nodiscard]] int pollTimeout(Millis maxWait) const;
    void fireDueTimers();
    void drainPosted();

    const Clock& m_clock;
    int m_wakeFd = -1;
    std::vector<Watch> m_watches;
    std::vector<Timer> m_timers;
    std::vector<pollfd> m_pollFds;
    std::mutex m_postedMutex;
    std::vector<Callback> m_posted;
    std::vector<Callback> m_running;
    bool m_stopped = false; // guarded by m_postedMutex
};

} // namespace iax2
