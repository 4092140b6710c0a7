#pragma once

#include "Codec.h"
#include "JitterBuffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace iax2 {

enum class PlayoutSource
{
    Decoded,   // real audio from the network
    Concealed, // a lost or late frame, filled in by the codec's concealment
    Silence,   // nothing has arrived yet
};

// Turns voice payloads arriving in any order into one continuous frame per tick:
// jitter buffer, then decoding, with concealment for what is missing.
class VoicePlayout
{
public:
    explicit VoicePlayout(Codec& codec);

    void receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                 std::uint32_t durationMs = Codec::kFrameMs);
    // frame must hold codec.frameSamples() samples.
    [[nodiscard]] PlayoutSource pull(std::span<std::int16_t> frame);
    // Timestamp of the payload the last decoded frame came from.
    [[nodiscard]] std::uint32_t playedTimestamp() const { return m_playedTimestamp; }

private:
    [[nodiscard]] bool takePending(std::span<std::int16_t> frame);
    [[nodiscard]] PlayoutSource fillMissing(std::span<std::int16_t> frame);

    Codec& m_codec;
    JitterBuffer m_buffer;
    // Payloads may carry several frames; the extra ones wait here.
    std::vector<std::int16_t> m_pending;
    std::size_t m_pendingStart = 0;
    std::size_t m_pendingEnd = 0;
    std::uint32_t m_playedTimestamp = 0;
    bool m_started = false;
};

} // namespace iax2
