/*
 * Runs a callback on its own thread once per period, paced by a PeriodClock; a null clock means
 * real time, and stop() joins the thread.
 */
#include "PeriodThread.h"

#include "ThreadName.h"

namespace iax2 {

PeriodThread::PeriodThread(std::unique_ptr<PeriodClock> clock)
    : m_clock(clock ? std::move(clock) : std::make_unique<RealtimeClock>())
{
}

PeriodThread::~PeriodThread()
{
    stop();
}

void PeriodThread::start(std::chrono::microseconds period, std::function<void()> onPeriod)
{
    m_clock->start(period);
    // The clock waits before the first call, so the first period lands one period after start;
    // stop is checked only between periods, so a join waits at most about one period.
    m_thread = std::jthread([this, onPeriod = std::move(onPeriod)](std::stop_token stop) {
        nameThisThread("iaxc-period");
        while (!stop.stop_requested()) {
            m_clock->waitNextPeriod();
            onPeriod();
        }
    });
}

void PeriodThread::stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

} // namespace iax2
