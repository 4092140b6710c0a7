/*
 * Adapts libgsm full-rate GSM to the Codec interface, with separate encoder and decoder states.
 * Encode turns one frame of samples into one 33-byte frame. Decode splits a payload into 33-byte
 * frames, decodes each into the next slot of pcm, and then hands the whole run to the Concealer
 * that conceal() fills from.
 */
#include "GsmCodec.h"

#include <gsm.h>

#include <array>

namespace iax2 {

void GsmCodec::Destroy::operator()(gsm_state* state) const
{
    gsm_destroy(state);
}

GsmCodec::GsmCodec()
    : Codec({"gsm", 8000, kFrameBytes}), m_encoder(gsm_create()), m_decoder(gsm_create()),
      m_concealer(8000)
{
}

CodecResult GsmCodec::encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> payload)
{
    if (pcm.size() != frameSamples()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    if (payload.size() < kFrameBytes) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    // libgsm takes a non-const input buffer.
    std::array<gsm_signal, 160> frame{};
    std::copy(pcm.begin(), pcm.end(), frame.begin());
    gsm_encode(m_encoder.get(), frame.data(), payload.data());
    return CodecResult::done(kFrameBytes);
}

CodecResult GsmCodec::decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> pcm)
{
    // A 99-byte payload holds 3 frames; a 100-byte payload is rejected rather than partly decoded.
    if (payload.empty() || payload.size() % kFrameBytes != 0) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    const std::size_t frames = payload.size() / kFrameBytes;
    if (pcm.size() < frames * frameSamples()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    std::array<gsm_byte, kFrameBytes> in{};
    for (std::size_t f = 0; f < frames; ++f) {
        const auto chunk = payload.subspan(f * kFrameBytes, kFrameBytes);
        // Each chunk is copied first because gsm_decode takes a non-const buffer.
        std::copy(chunk.begin(), chunk.end(), in.begin());
        // If a frame fails, the call returns with the earlier frames already written and nothing
        // remembered.
        if (gsm_decode(m_decoder.get(), in.data(), pcm.data() + f * frameSamples()) != 0) {
            return CodecResult::error(CodecStatus::BadInput);
        }
    }
    const std::size_t samples = frames * frameSamples();
    m_concealer.remember(pcm.first(samples));
    return CodecResult::done(samples);
}

CodecResult GsmCodec::conceal(std::span<std::int16_t> pcm)
{
    return m_concealer.fill(pcm, frameSamples());
}

} // namespace iax2
