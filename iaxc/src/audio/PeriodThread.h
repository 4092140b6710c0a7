#pragma once

#include "PeriodClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace iax2 {

// The audio thread of a device without hardware: calls onPeriod once per period.
class PeriodThread
{
public:
    explicit PeriodThread(std::unique_ptr<PeriodClock> clock);
    ~PeriodThread();
    PeriodThread(const PeriodThread&) = delete;
    PeriodThread& operator=(const PeriodThread&) = delete;

    [[nodiscard]] bool running() const { return m_thread.joinable(); }
    void start(std::chrono::microseconds period, std::function<void()> onPeriod);
    void stop();

private:
    std::unique_ptr<PeriodClock> m_clock;
    std::jthread m_thread;
};

} // namespace iax2
