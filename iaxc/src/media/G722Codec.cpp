/*
 * Wraps spandsp's G.722 encoder and decoder at 64000 bit/s. Each has its own state, so the
 * adaptive state of the two directions stays apart. Decoded audio goes to a 16000 Hz Concealer,
 * which conceal() uses to fill lost frames.
 */
#include "G722Codec.h"

#include <spandsp/telephony.h>

#include <spandsp/g722.h>

namespace iax2 {

void G722Codec::FreeEncoder::operator()(g722_encode_state_s* state) const
{
    g722_encode_free(state);
}

void G722Codec::FreeDecoder::operator()(g722_decode_state_s* state) const
{
    g722_decode_free(state);
}

G722Codec::G722Codec()
    : Codec({"g722", 16000, 160}), m_encoder(g722_encode_init(nullptr, 64000, 0)),
      m_decoder(g722_decode_init(nullptr, 64000, 0)), m_concealer(16000)
{
}

CodecResult G722Codec::encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> payload)
{
    if (pcm.size() != frameSamples()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    // The payload must hold maxPayloadBytes() even though a frame may encode to fewer bytes;
    // g722_encode reports the actual byte count.
    if (payload.size() < maxPayloadBytes()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const int bytes =
        g722_encode(m_encoder.get(), payload.data(), pcm.data(), static_cast<int>(pcm.size()));
    return CodecResult::done(static_cast<std::size_t>(bytes));
}

CodecResult G722Codec::decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> pcm)
{
    if (payload.empty()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    // Each byte decodes to two samples, so 80 bytes need room for 160 samples.
    if (pcm.size() < payload.size() * 2) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const int samples =
        g722_decode(m_decoder.get(), pcm.data(), payload.data(), static_cast<int>(payload.size()));
    m_concealer.remember(pcm.first(static_cast<std::size_t>(samples)));
    return CodecResult::done(static_cast<std::size_t>(samples));
}

CodecResult G722Codec::conceal(std::span<std::int16_t> pcm)
{
    return m_concealer.fill(pcm, frameSamples());
}

} // namespace iax2
