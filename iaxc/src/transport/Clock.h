#pragma once
// Time source for the transport. Everything that waits or times out reads time through
// this interface so tests can drive retransmission and timeouts without sleeping.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace iax2 {

using Millis = std::chrono::milliseconds;

class Clock
{
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin.
    [[nodiscard]] virtual Millis now() const = 0;
};

class SteadyClock final : public Clock
{
public:
    [[nodiscard]] Millis now() const override
    {
        return std::chrono::duration_cast<Millis>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// Moves only when told to; safe to read from another thread.
class ManualClock final : public Clock
{
public:
    [[nodiscard]] Millis now() const override { return Millis{m_now.load()}; }
    void advance(Millis by) { m_now.fetch_add(by.count()); }

private:
    std::atomic<std::int64_t> m_now{1'000'000};
};

} // namespace iax2
