/*
 * Wraps the Speex jitter buffer. put() hands in copies of payloads with their timestamp and span.
 * get() pulls the packet due this tick into m_out and then advances the buffer's clock. skipTick()
 * reports how much audio the caller still holds, then advances the clock. Each successful get()
 * sets m_lastPlayed, which lets put() drop anything at or before it.
 */
#include "JitterBuffer.h"

#include <speex/speex_jitter.h>

namespace iax2 {

void JitterBuffer::Destroy::operator()(JitterBuffer_* state) const
{
    jitter_buffer_destroy(state);
}

JitterBuffer::JitterBuffer(std::uint32_t tickMs)
    : m_state(jitter_buffer_init(static_cast<int>(tickMs))), m_tickMs(tickMs),
      m_out(kMaxPayloadBytes)
{
    spx_int32_t concealment = static_cast<spx_int32_t>(tickMs);
    jitter_buffer_ctl(m_state.get(), JITTER_BUFFER_SET_CONCEALMENT_SIZE, &concealment);
}

JitterBuffer::~JitterBuffer() = default;

void JitterBuffer::put(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                       std::uint32_t durationMs)
{
    // A copy of what was already played is a late duplicate; it must not play twice.
    const bool alreadyPlayed =
        m_lastPlayed && static_cast<std::int32_t>(timestampMs - *m_lastPlayed) <= 0;
    if (payload.empty() || payload.size() > kMaxPayloadBytes || alreadyPlayed) {
        return;
    }
    JitterBufferPacket packet{};
    // The buffer copies the data; it never writes through this pointer.
    packet.data = const_cast<char*>(reinterpret_cast<const char*>(payload.data()));
    packet.len = static_cast<spx_uint32_t>(payload.size());
    packet.timestamp = timestampMs;
    packet.span = durationMs;
    jitter_buffer_put(m_state.get(), &packet);
}

std::optional<JitterBuffer::Packet> JitterBuffer::get()
{
    JitterBufferPacket packet{};
    packet.data = reinterpret_cast<char*>(m_out.data());
    // len tells the buffer how much room there is; on success it holds the packet size.
    packet.len = static_cast<spx_uint32_t>(m_out.size());
    spx_int32_t offset = 0;
    const int status =
        jitter_buffer_get(m_state.get(), &packet, static_cast<spx_int32_t>(m_tickMs), &offset);
    // Ticking even after a miss keeps the buffer's clock moving by one tickMs per call.
    jitter_buffer_tick(m_state.get());
    if (status != JITTER_BUFFER_OK) {
        return std::nullopt;
    }
    m_lastPlayed = packet.timestamp;
    return Packet{std::span(m_out).first(packet.len), packet.timestamp};
}

void JitterBuffer::skipTick(std::uint32_t bufferedMs)
{
    jitter_buffer_remaining_span(m_state.get(), bufferedMs);
    jitter_buffer_tick(m_state.get());
}

} // namespace iax2
