// Hands library events from the processing thread to the CLI's main thread, in order.
#pragma once

#include <iaxc/iaxc.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace iaxcli {

class EventQueue
{
public:
    using Clock = std::chrono::steady_clock;

    void push(const iaxc_event& event);
    // Wakes a waiting pop so the main thread can react to a signal.
    void interrupt();
    // The oldest event, or nothing once the deadline passes or after interrupt().
    [[nodiscard]] std::optional<iaxc_event> popUntil(Clock::time_point deadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<iaxc_event> m_events;
    bool m_interrupted = false;
};

} // namespace iaxcli
