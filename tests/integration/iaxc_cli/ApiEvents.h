// Events of the process's one library instance, handed from its processing thread to a
// test or benchmark that waits for the one it needs.
#pragma once

#include <iaxc/iaxc.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace iaxtest {

class ApiEvents
{
public:
    static ApiEvents& instance();
    // Pass to iaxc_set_event_callback.
    static int callback(iaxc_event event);

    // The first queued or arriving event that matches; events before it are dropped.
    [[nodiscard]] std::optional<iaxc_event>
    waitFor(const std::function<bool(const iaxc_event&)>& match, std::chrono::milliseconds timeout);
    // A state event with all the given bits set, or with state 0 when bits is 0.
    [[nodiscard]] bool waitForState(int bits, std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<iaxc_event> m_events;
};

} // namespace iaxtest
