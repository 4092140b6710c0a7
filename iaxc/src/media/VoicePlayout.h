#pragma once

#include "Codec.h"
#include "JitterBuffer.h"
#include "SampleFifo.h"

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

    // Without a duration, the codec's reading of the payload (or one frame) is used.
    void receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                 std::optional<std::uint32_t> durationMs = std::nullopt);
    // frame must hold codec.frameSamples() samples.
    [[nodiscard]] PlayoutSource pull(std::span<std::int16_t> frame);
    // Timestamp of the payload the last decoded frame came from.
    [[nodiscard]] std::uint32_t playedTimestamp() const { return m_playedTimestamp; }

private:
    // Decodes packets until `samples` samples are waiting; false when one is missing.
    [[nodiscard]] bool refill(std::size_t samples);
    [[nodiscard]] std::uint32_t pendingMs() const;
    [[nodiscard]] PlayoutSource fillMissing(std::span<std::int16_t> frame);

    Codec& m_codec;
    JitterBuffer m_buffer;
    std::vector<std::int16_t> m_decoded;
    // Payloads need not hold whole frames; what is left over waits here.
    SampleFifo m_pending;
    std::uint32_t m_playedTimestamp = 0;
    bool m_started = false;
};

} // namespace iax2
