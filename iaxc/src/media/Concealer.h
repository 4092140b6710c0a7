#pragma once

#include "Codec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace iax2 {

// Packet-loss concealment for codecs that have none of their own. A lost frame
// repeats the last pitch period of what was played, fading to silence over 60 ms;
// the first real frame after a loss is cross-faded in so no click is heard.
class Concealer
{
public:
    explicit Concealer(int sampleRate);

    // Call with every frame actually decoded, in order.
    void remember(std::span<std::int16_t> pcm);
    // Fills frameSamples samples of pcm.
    [[nodiscard]] CodecResult fill(std::span<std::int16_t> pcm, std::size_t frameSamples);

private:
    [[nodiscard]] std::size_t findPitch() const;
    [[nodiscard]] float fadeGain() const;
    [[nodiscard]] std::int16_t nextSynthetic();
    void appendHistory(std::span<const std::int16_t> pcm);

    int m_sampleRate;
    std::size_t m_minPitch;
    std::size_t m_maxPitch;
    std::vector<std::int16_t> m_history; // the most recent audio played, oldest first
    std::vector<std::int16_t> m_period;  // the pitch period being repeated
    std::size_t m_pitch = 0;
    std::size_t m_periodPos = 0;
    std::size_t m_lostSamples = 0; // 0 while real audio is playing
};

} // namespace iax2
