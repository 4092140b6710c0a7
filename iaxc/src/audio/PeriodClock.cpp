/*
 * Steps a steady-clock deadline forward one period at a time, so a small lateness is made up on
 * the following waits.
 */
#include "PeriodClock.h"

#include <thread>

namespace iax2 {

void RealtimeClock::start(std::chrono::microseconds period)
{
    m_period = period;
    m_next = std::chrono::steady_clock::now();
}

void RealtimeClock::waitNextPeriod()
{
    m_next += m_period;
    const auto now = std::chrono::steady_clock::now();
    // Being more than five periods late (over 100 ms at 20 ms periods) drops the backlog instead
    // of firing it in a burst.
    if (now - m_next > 5 * m_period) {
        m_next = now;
        return;
    }
    std::this_thread::sleep_until(m_next);
}

} // namespace iax2
