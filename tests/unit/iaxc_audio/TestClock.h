#pragma once

#include "audio/AudioDevice.h"
#include "audio/PeriodClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Runs device periods back to back instead of in real time.
class ImmediateClock final : public iax2::PeriodClock
{
public:
    void start(std::chrono::microseconds) override {}
    void waitNextPeriod() override {}
};

// Records what a device hands the callback and answers with a chosen speaker signal.
class RecordingCallback final : public iax2::AudioCallback
{
public:
    // speakerFor(periodIndex, speaker) fills what to play; by default the mic is echoed.
    std::function<void(std::size_t, std::span<std::int16_t>)> speakerFor;

    void onPeriod(std::span<const std::int16_t> mic,
                  std::span<std::int16_t> speaker) noexcept override
    {
        std::lock_guard lock(m_mutex);
        if (speakerFor) {
            speakerFor(m_periods, speaker);
        } else {
            std::copy(mic.begin(), mic.end(), speaker.begin());
        }
        m_mic.insert(m_mic.end(), mic.begin(), mic.end());
        ++m_periods;
        m_changed.notify_all();
    }

    // Waits (at most 10 s) until at least `periods` periods have run.
    bool waitForPeriods(std::size_t periods)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_periods >= periods; });
    }

    std::vector<std::int16_t> mic()
    {
        std::lock_guard lock(m_mutex);
        return m_mic;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_periods = 0;
    std::vector<std::int16_t> m_mic;
};
