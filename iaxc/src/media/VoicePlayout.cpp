#include "VoicePlayout.h"

#include <algorithm>

namespace iax2 {
namespace {

constexpr std::size_t kMaxPayloadMs = 120; // the longest packet Opus can send

} // namespace

VoicePlayout::VoicePlayout(Codec& codec)
    : m_codec(codec), m_buffer(Codec::kFrameMs),
      m_decoded(static_cast<std::size_t>(codec.sampleRate()) * kMaxPayloadMs / 1000),
      m_pending(m_decoded.size() + codec.frameSamples())
{
}

void VoicePlayout::receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                           std::optional<std::uint32_t> durationMs)
{
    // A payload too short to hold any audio still takes a frame's slot in the buffer.
    const std::uint32_t fromPayload = m_codec.payloadMs(payload).value_or(0);
    const std::uint32_t duration =
        durationMs.value_or(fromPayload > 0 ? fromPayload : Codec::kFrameMs);
    m_buffer.put(payload, timestampMs, std::max<std::uint32_t>(duration, 1));
}

std::uint32_t VoicePlayout::pendingMs() const
{
    return static_cast<std::uint32_t>(m_pending.size() * 1000 /
                                      static_cast<std::size_t>(m_codec.sampleRate()));
}

PlayoutSource VoicePlayout::pull(std::span<std::int16_t> frame)
{
    const PlayoutSource source =
        refill(frame.size()) && m_pending.pop(frame) ? PlayoutSource::Decoded : fillMissing(frame);
    m_buffer.tick(pendingMs());
    return source;
}

bool VoicePlayout::refill(std::size_t samples)
{
    while (m_pending.size() < samples) {
        const auto wantedMs = static_cast<std::uint32_t>(
            (samples - m_pending.size()) * 1000 / static_cast<std::size_t>(m_codec.sampleRate()));
        const auto packet = m_buffer.get(std::max<std::uint32_t>(wantedMs, 1));
        if (!packet) {
            return false;
        }
        const CodecResult decoded = m_codec.decode(packet->payload, m_decoded);
        // Garbage from the network counts as a lost frame.
        if (!decoded.ok() || !m_pending.push(std::span(m_decoded).first(decoded.count))) {
            return false;
        }
        m_started = true;
        m_playedTimestamp = packet->timestampMs;
    }
    return true;
}

PlayoutSource VoicePlayout::fillMissing(std::span<std::int16_t> frame)
{
    m_pending.clear(); // a piece of a frame next to a gap would only click
    if (m_started && m_codec.conceal(frame).ok()) {
        return PlayoutSource::Concealed;
    }
    std::fill(frame.begin(), frame.end(), 0);
    return PlayoutSource::Silence;
}

} // namespace iax2
