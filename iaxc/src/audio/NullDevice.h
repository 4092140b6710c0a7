#pragma once

#include "AudioDevice.h"
#include "PeriodThread.h"

#include <vector>

namespace iax2 {

// A sound card that is not there: captures silence and discards what it plays,
// at real-time pace, so a call runs the same without hardware.
class NullDevice final : public AudioDevice
{
public:
    explicit NullDevice(int sampleRate = 8000, std::unique_ptr<PeriodClock> clock = nullptr);

    [[nodiscard]] std::string_view name() const override { return "null"; }
    [[nodiscard]] int sampleRate() const override { return m_sampleRate; }
    [[nodiscard]] std::size_t periodSamples() const override { return m_mic.size(); }
    [[nodiscard]] DeviceError start(AudioCallback& callback) override;
    void stop() override { m_thread.stop(); }

private:
    int m_sampleRate;
    std::vector<std::int16_t> m_mic;
    std::vector<std::int16_t> m_speaker;
    PeriodThread m_thread; // last: stops before the buffers go
};

} // namespace iax2
