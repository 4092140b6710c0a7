#pragma once

#include <chrono>

namespace iax2 {

// Paces devices that have no hardware clock (null device, WAV files). Tests
// inject one that does not wait.
class PeriodClock
{
public:
    virtual ~PeriodClock() = default;
    virtual void start(std::chrono::microseconds period) = 0;
    // Blocks until the next period is due.
    virtual void waitNextPeriod() = 0;
};

// Keeps real time on the steady clock; after a long stall it restarts from now
// instead of running a burst of periods to catch up.
class RealtimeClock final : public PeriodClock
{
public:
    void start(std::chrono::microseconds period) override;
    void waitNextPeriod() override;

private:
    std::chrono::microseconds m_period{20000};
    std::chrono::steady_clock::time_point m_next;
};

} // namespace iax2
