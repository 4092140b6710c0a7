/*
 * Implements the audio-thread side of the bridge with one push and one pop per period, neither of
 * which ever waits.
 */
#include "RingBridge.h"

#include <algorithm>

namespace iax2 {

RingBridge::RingBridge(std::size_t periodSamples, std::size_t depthPeriods)
    : m_mic(depthPeriods, periodSamples), m_speaker(depthPeriods, periodSamples)
{
}

void RingBridge::onPeriod(std::span<const std::int16_t> mic,
                          std::span<std::int16_t> speaker) noexcept
{
    // A full mic ring, or a period of the wrong size, drops that capture and counts an overrun.
    if (!m_mic.push(mic)) {
        m_micOverruns.fetch_add(1, std::memory_order_relaxed);
    }
    if (!m_speaker.pop(speaker)) {
        std::fill(speaker.begin(), speaker.end(), 0);
        m_speakerUnderruns.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace iax2
