/*
 * Drives libopus as a mono codec in VoIP mode. Creating either state can fail and leave it null,
 * so every call checks its state and returns an error instead of using it. Library errors map onto
 * CodecStatus: a too-small buffer becomes OutputTooSmall, and other negative results become Failed
 * or BadInput. Opus conceals loss itself, so no Concealer is kept.
 */
#include "OpusCodec.h"

#include <opus/opus.h>

namespace iax2 {
namespace {

OpusEncoder* createEncoder(int sampleRate, int bitrate)
{
    int error = OPUS_OK;
    // The error code is not read; only a null result marks failure.
    OpusEncoder* encoder = opus_encoder_create(sampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (encoder != nullptr) {
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate));
        // Half the CPU of the default 10 for little audible loss on speech.
        opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(5));
    }
    return encoder;
}

OpusDecoder* createDecoder(int sampleRate)
{
    int error = OPUS_OK;
    return opus_decoder_create(sampleRate, 1, &error);
}

} // namespace

void OpusCodec::FreeEncoder::operator()(OpusEncoder* state) const
{
    opus_encoder_destroy(state);
}

void OpusCodec::FreeDecoder::operator()(OpusDecoder* state) const
{
    opus_decoder_destroy(state);
}

OpusCodec::OpusCodec(int sampleRate, int bitrate)
    : Codec({"opus", sampleRate, 400}), m_encoder(createEncoder(sampleRate, bitrate)),
      m_decoder(createDecoder(sampleRate))
{
}

CodecResult OpusCodec::encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> payload)
{
    // A missing encoder is reported as BadInput, the same as a wrong frame size.
    if (!m_encoder || pcm.size() != frameSamples()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    const opus_int32 bytes = opus_encode(m_encoder.get(), pcm.data(), static_cast<int>(pcm.size()),
                                         payload.data(), static_cast<opus_int32>(payload.size()));
    if (bytes == OPUS_BUFFER_TOO_SMALL) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    if (bytes < 0) {
        return CodecResult::error(CodecStatus::Failed);
    }
    return CodecResult::done(static_cast<std::size_t>(bytes));
}

CodecResult OpusCodec::decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> pcm)
{
    if (!m_decoder || payload.empty()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    // Opus writes at most pcm.size() samples and returns how many it decoded, which depends on the
    // packet rather than on frameSamples().
    const int samples =
        opus_decode(m_decoder.get(), payload.data(), static_cast<opus_int32>(payload.size()),
                    pcm.data(), static_cast<int>(pcm.size()), 0);
    if (samples == OPUS_BUFFER_TOO_SMALL) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    if (samples < 0) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    return CodecResult::done(static_cast<std::size_t>(samples));
}

CodecResult OpusCodec::conceal(std::span<std::int16_t> pcm)
{
    // Concealment needs room for a full frame; a missing decoder reports the same status.
    if (!m_decoder || pcm.size() < frameSamples()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const int samples =
        opus_decode(m_decoder.get(), nullptr, 0, pcm.data(), static_cast<int>(frameSamples()), 0);
    return samples < 0 ? CodecResult::error(CodecStatus::Failed)
                       : CodecResult::done(static_cast<std::size_t>(samples));
}

} // namespace iax2
