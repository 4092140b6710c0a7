/*
 * A mutex-guarded FIFO between the library's processing thread and the main thread. push and
 * interrupt change state under the lock, then notify. popUntil waits for an event, an interrupt or
 * the deadline.
 */
#include "EventQueue.h"

namespace iaxcli {

void EventQueue::push(const iaxc_event& event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    m_changed.notify_one();
}

void EventQueue::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_changed.notify_one();
}

std::optional<iaxc_event> EventQueue::popUntil(Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] { return !m_events.empty() || m_interrupted; });
    // One pop consumes the interrupt, even a pop that also returns an event.
    m_interrupted = false;
    if (m_events.empty()) {
        return std::nullopt;
    }
    iaxc_event event = m_events.front();
    m_events.pop_front();
    return event;
}

} // namespace iaxcli
