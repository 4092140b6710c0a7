#include "VoicePlayout.h"

#include <algorithm>

namespace iax2 {
namespace {

constexpr std::size_t kMaxPayloadMs = 120; // the longest packet Opus can send

} // namespace

VoicePlayout::VoicePlayout(Codec& codec)
    : m_codec(codec), m_buffer(Codec::kFrameMs),
      m_pending(static_cast<std::size_t>(codec.sampleRate()) * kMaxPayloadMs / 1000)
{
}

void VoicePlayout::receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                           std::uint32_t durationMs)
{
    m_buffer.put(payload, timestampMs, durationMs);
}

PlayoutSource VoicePlayout::pull(std::span<std::int16_t> frame)
{
    if (takePending(frame)) {
        // Still inside a multi-frame payload: no packet is due, but time moves on.
        m_buffer.skipTick(
            static_cast<std::uint32_t>((m_pendingEnd - m_pendingStart) * 1000 /
                                       static_cast<std::size_t>(m_codec.sampleRate())));
        return PlayoutSource::Decoded;
    }
    const auto packet = m_buffer.get();
    if (!packet) {
        return fillMissing(frame);
    }
    const CodecResult decoded = m_codec.decode(packet->payload, m_pending);
    m_pendingStart = 0;
    m_pendingEnd = decoded.ok() ? decoded.count : 0;
    if (!takePending(frame)) {
        return fillMissing(frame); // garbage from the network counts as a lost frame
    }
    m_started = true;
    m_playedTimestamp = packet->timestampMs;
    return PlayoutSource::Decoded;
}

bool VoicePlayout::takePending(std::span<std::int16_t> frame)
{
    if (m_pendingEnd - m_pendingStart < frame.size()) {
        m_pendingStart = m_pendingEnd = 0; // a partial frame cannot be played on its own
        return false;
    }
    const auto from = m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingStart);
    std::copy(from, from + static_cast<std::ptrdiff_t>(frame.size()), frame.begin());
    m_pendingStart += frame.size();
    return true;
}

PlayoutSource VoicePlayout::fillMissing(std::span<std::int16_t> frame)
{
    if (m_started && m_codec.conceal(frame).ok()) {
        return PlayoutSource::Concealed;
    }
    std::fill(frame.begin(), frame.end(), 0);
    return PlayoutSource::Silence;
}

} // namespace iax2
