/*
 * Wraps narrowband libspeex. State, hidden behind a pointer, owns the encoder, the decoder, a bit
 * buffer for each and a scratch frame. encode() packs one frame per payload. decode() reads a
 * payload that may hold several frames back to back and decodes them in turn. conceal() asks the
 * decoder for a frame without any bits.
 */
#include "SpeexCodec.h"

#include <speex/speex.h>

#include <vector>

namespace iax2 {

struct SpeexCodec::State
{
    void* encoder = nullptr;
    void* decoder = nullptr;
    SpeexBits encodeBits{};
    SpeexBits decodeBits{};
    std::vector<std::int16_t> scratch; // libspeex wants a mutable input frame

    explicit State(int quality)
    {
        encoder = speex_encoder_init(&speex_nb_mode);
        decoder = speex_decoder_init(&speex_nb_mode);
        speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
        // Turns on the decoder's perceptual enhancer.
        int enhance = 1;
        speex_decoder_ctl(decoder, SPEEX_SET_ENH, &enhance);
        speex_bits_init(&encodeBits);
        speex_bits_init(&decodeBits);
    }
    ~State()
    {
        speex_bits_destroy(&encodeBits);
        speex_bits_destroy(&decodeBits);
        speex_encoder_destroy(encoder);
        speex_decoder_destroy(decoder);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

SpeexCodec::SpeexCodec(int quality)
    : Codec({"speex", 8000, 64}), m_state(std::make_unique<State>(quality))
{
    // Sized here because frameSamples() is only available once the Codec base is built.
    m_state->scratch.resize(frameSamples());
}

SpeexCodec::~SpeexCodec() = default;

CodecResult SpeexCodec::encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> payload)
{
    if (pcm.size() != frameSamples()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    std::copy(pcm.begin(), pcm.end(), m_state->scratch.begin());
    // Resetting means each payload holds only this frame's bits.
    speex_bits_reset(&m_state->encodeBits);
    speex_encode_int(m_state->encoder, m_state->scratch.data(), &m_state->encodeBits);
    // Checking before writing means a short payload gets an error instead of a cut-off frame.
    if (static_cast<std::size_t>(speex_bits_nbytes(&m_state->encodeBits)) > payload.size()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const int bytes =
        speex_bits_write(&m_state->encodeBits, reinterpret_cast<char*>(payload.data()),
                         static_cast<int>(payload.size()));
    return CodecResult::done(static_cast<std::size_t>(bytes));
}

CodecResult SpeexCodec::decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> pcm)
{
    if (payload.empty()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    // libspeex reads from a non-const buffer but does not modify it.
    speex_bits_read_from(&m_state->decodeBits,
                         const_cast<char*>(reinterpret_cast<const char*>(payload.data())),
                         static_cast<int>(payload.size()));
    std::size_t written = 0;
    // Each pass writes one frame at offset written. With frames of N samples, two frames need 2N
    // of room, or the call fails after the first frame is already written.
    while (speex_bits_remaining(&m_state->decodeBits) >= 5) {
        // written never exceeds pcm.size(), so this subtraction cannot wrap.
        if (pcm.size() - written < frameSamples()) {
            return CodecResult::error(CodecStatus::OutputTooSmall);
        }
        const int rc =
            speex_decode_int(m_state->decoder, &m_state->decodeBits, pcm.data() + written);
        if (rc == -1) {
            break; // terminator: the rest is padding
        }
        if (rc != 0) {
            return CodecResult::error(CodecStatus::BadInput);
        }
        written += frameSamples();
    }
    // If no frame was decoded, the payload carried nothing usable.
    if (written == 0) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    return CodecResult::done(written);
}

CodecResult SpeexCodec::conceal(std::span<std::int16_t> pcm)
{
    if (pcm.size() < frameSamples()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    // Null bits make the decoder produce a concealed frame; its return value is not checked.
    speex_decode_int(m_state->decoder, nullptr, pcm.data());
    return CodecResult::done(frameSamples());
}

} // namespace iax2
