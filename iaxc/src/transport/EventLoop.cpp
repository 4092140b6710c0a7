/*
 * Runs one poll() over an eventfd wake descriptor plus every watched descriptor, then fires due
 * timers. Other threads queue callbacks under m_postedMutex and bump the eventfd counter; the loop
 * thread reads the counter back, swaps the queue out and runs it without holding the lock. Timer
 * slots live in a vector indexed by TimerId and are never removed, so each id stays valid for the
 * loop's lifetime.
 */
#include "transport/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace iax2 {

EventLoop::EventLoop(const Clock& clock)
    : m_clock(clock), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wakeFd < 0) {
        throw std::runtime_error("eventfd failed"); // out of descriptors: nothing can run
    }
}

EventLoop::~EventLoop()
{
    ::close(m_wakeFd);
}

void EventLoop::watchReadable(int fd, Callback onReadable)
{
    // Replacing any earlier watch keeps at most one callback per descriptor, so poll never sees
    // the same fd twice.
    unwatch(fd);
    m_watches.push_back(Watch{fd, std::move(onReadable)});
}

void EventLoop::unwatch(int fd)
{
    std::erase_if(m_watches, [fd](const Watch& watch) { return watch.fd == fd; });
}

EventLoop::TimerId EventLoop::addTimer(Callback onExpiry)
{
    m_timers.push_back(Timer{std::move(onExpiry), std::nullopt});
    // The slot index is the id; since slots are never erased it keeps pointing at this timer.
    return m_timers.size() - 1;
}

void EventLoop::arm(TimerId timer, Millis due)
{
    m_timers.at(timer).due = due;
}

void EventLoop::disarm(TimerId timer)
{
    m_timers.at(timer).due.reset();
}

void EventLoop::post(Callback command)
{
    {
        const std::lock_guard lock(m_postedMutex);
        m_posted.push_back(std::move(command));
    }
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter, making it readable so a blocked poll() returns; several posts
    // before a drain still need only one read to clear it.
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
}

void EventLoop::stop()
{
    {
        const std::lock_guard lock(m_postedMutex);
        m_stopped = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
}

int EventLoop::pollTimeout(Millis maxWait) const
{
    Millis wait = maxWait;
    const Millis now = m_clock.now();
    for (const Timer& timer : m_timers) {
        if (timer.due) {
            // An overdue timer clamps to zero so poll returns at once; e.g. maxWait 60000 and a
            // timer due in 250 ms give a 250 ms wait.
            wait = std::min(wait, std::max(Millis{0}, *timer.due - now));
        }
    }
    return static_cast<int>(std::min<Millis::rep>(wait.count(), std::numeric_limits<int>::max()));
}

bool EventLoop::runOnce(Millis maxWait)
{
    m_pollFds.clear();
    // Slot 0 is always the wake descriptor; watches follow from slot 1.
    m_pollFds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    for (const Watch& watch : m_watches) {
        m_pollFds.push_back(pollfd{watch.fd, POLLIN, 0});
    }
    const int ready = ::poll(m_pollFds.data(), m_pollFds.size(), pollTimeout(maxWait));
    if (ready > 0) {
        if (m_pollFds[0].revents != 0) {
            drainPosted();
        }
        // A handler may unwatch descriptors; match by fd rather than by position.
        for (std::size_t i = 1; i < m_pollFds.size(); ++i) {
            if (m_pollFds[i].revents == 0) {
                continue;
            }
            const auto watch =
                std::find_if(m_watches.begin(), m_watches.end(),
                             [&](const Watch& w) { return w.fd == m_pollFds[i].fd; });
            if (watch != m_watches.end()) {
                watch->onReadable();
            }
        }
    }
    fireDueTimers();
    const std::lock_guard lock(m_postedMutex);
    return !m_stopped;
}

void EventLoop::run()
{
    constexpr Millis kIdleWake{60'000}; // bounds each wait; stop() wakes the loop at once
    while (runOnce(kIdleWake)) {
    }
}

void EventLoop::fireDueTimers()
{
    const Millis now = m_clock.now();
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].due && *m_timers[i].due <= now) {
            // Cleared before the callback so the callback can arm the slot again; a re-armed slot
            // is not checked again in this pass even if already due.
            m_timers[i].due.reset();
            m_timers[i].onExpiry(); // may re-arm itself
        }
    }
}

void EventLoop::drainPosted()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto readBytes = ::read(m_wakeFd, &count, sizeof count);
    {
        const std::lock_guard lock(m_postedMutex);
        // Swapping under the lock and running outside it lets commands call post() without
        // deadlocking; what they post lands in m_posted and runs on the next wake.
        m_running.swap(m_posted);
    }
    for (Callback& command : m_running) {
        command();
    }
    m_running.clear();
}

} // namespace iax2
