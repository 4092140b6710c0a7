#pragma once

#include "AudioDevice.h"
#include "SpscFrameRing.h"

#include <atomic>
#include <cstdint>

namespace iax2 {

// The audio thread's half of the exchange with the engine: each captured period
// goes into the mic ring, each period to play comes out of the speaker ring.
// A full or empty ring costs that period (counted), never a wait.
class RingBridge final : public AudioCallback
{
public:
    RingBridge(std::size_t periodSamples, std::size_t depthPeriods = 8);

    void onPeriod(std::span<const std::int16_t> mic,
                  std::span<std::int16_t> speaker) noexcept override;

    // Engine side: pop from micRing(), push to speakerRing().
    [[nodiscard]] SpscFrameRing& micRing() { return m_mic; }
    [[nodiscard]] SpscFrameRing& speakerRing() { return m_speaker; }
    [[nodiscard]] std::uint64_t micOverruns() const { return m_micOverruns.load(); }
    [[nodiscard]] std::uint64_t speakerUnderruns() const { return m_speakerUnderruns.load(); }

private:
    SpscFrameRing m_mic;
    SpscFrameRing m_speaker;
    std::atomic<std::uint64_t> m_micOverruns{0};
    std::atomic<std::uint64_t> m_speakerUnderruns{0};
};

} // namespace iax2
