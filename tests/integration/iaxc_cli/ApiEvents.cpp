/*
 * Keeps the library's events in one queue shared across the process: the callback appends under
 * the lock and wakes waiters, and waitFor consumes the queue from the front, dropping events that
 * do not match.
 */
#include "ApiEvents.h"

namespace iaxtest {

ApiEvents& ApiEvents::instance()
{
    // A function-local static, built on first use and shared by the callback and every waiter.
    static ApiEvents events;
    return events;
}

int ApiEvents::callback(iaxc_event event)
{
    ApiEvents& self = instance();
    {
        std::lock_guard lock(self.m_mutex);
        self.m_events.push_back(event);
    }
    self.m_changed.notify_all();
    return 0;
}

std::optional<iaxc_event> ApiEvents::waitFor(const std::function<bool(const iaxc_event&)>& match,
                                             std::chrono::milliseconds timeout)
{
    std::optional<iaxc_event> found;
    std::unique_lock lock(m_mutex);
    // The predicate runs under the lock before the first wait and on each wake, so already queued
    // events are checked first; non-matching ones are popped and no later wait can see them.
    m_changed.wait_for(lock, timeout, [&] {
        while (!m_events.empty() && !found) {
            if (match(m_events.front())) {
                found = m_events.front();
            }
            m_events.pop_front();
        }
        return found.has_value();
    });
    return found;
}

bool ApiEvents::waitForState(int bits, std::chrono::milliseconds timeout)
{
    return waitFor(
               [bits](const iaxc_event& event) {
                   const int state = event.ev.call.state;
                   // Bits 0 asks for exactly state 0; otherwise all given bits must be set and
                   // extra bits are allowed, so ACTIVE|RINGING also matches a state that adds
                   // OUTGOING.
                   return event.type == IAXC_EVENT_STATE &&
                          (bits == 0 ? state == 0 : (state & bits) == bits);
               },
               timeout)
        .has_value();
}

} // namespace iaxtest
