/*
 * Keeps every PeerEvent in a mutex-guarded vector and wakes all waiters on each add. snapshot and
 * count read under the lock. waitFor blocks on the condition variable and rescans the whole log
 * with findLocked after every add, until the requested match appears or the deadline passes.
 * eventOf builds the predicates that match on type and text fields.
 */
#include "testpeer/EventLog.h"

#include <chrono>

namespace iax2::testpeer {

void EventLog::add(PeerEvent event)
{
    // The sink runs before the lock is taken, so a slow sink never holds up readers, and an event
    // is printed before any waiter can see it.
    if (m_sink) {
        m_sink(event);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_added.notify_all();
}

std::vector<PeerEvent> EventLog::snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

std::size_t EventLog::count(const Match& match) const
{
    const std::lock_guard lock(m_mutex);
    std::size_t matches = 0;
    for (const PeerEvent& event : m_events) {
        matches += match(event) ? 1 : 0;
    }
    return matches;
}

std::optional<PeerEvent> EventLog::waitFor(const Match& match, Millis timeout,
                                           std::size_t occurrence) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    std::optional<PeerEvent> found;
    // The predicate runs once before any wait, so an event already logged returns at once; on
    // timeout found stays empty.
    m_added.wait_until(lock, deadline, [&] {
        found = findLocked(match, occurrence);
        return found.has_value();
    });
    return found;
}

std::optional<PeerEvent> EventLog::findLocked(const Match& match, std::size_t occurrence) const
{
    std::size_t seen = 0;
    for (const PeerEvent& event : m_events) {
        // Occurrences count from 1: occurrence 2 returns the second match, and 0 never matches.
        if (match(event) && ++seen == occurrence) {
            return event;
        }
    }
    return std::nullopt;
}

EventLog::Match eventOf(std::string type, std::vector<std::pair<std::string, std::string>> fields)
{
    return [type = std::move(type), fields = std::move(fields)](const PeerEvent& event) {
        if (event.type() != type) {
            return false;
        }
        for (const auto& [key, value] : fields) {
            if (event.text(key) != value) {
                return false;
            }
        }
        return true;
    };
}

} // namespace iax2::testpeer
