/*
 * Declares the GSM codec, which owns two libgsm states through unique_ptrs that free them with
 * gsm_destroy, plus a Concealer.
 */
#pragma once

#include "Codec.h"
#include "Concealer.h"

#include <memory>

struct gsm_state;

namespace iax2 {

// GSM 06.10 full rate: 33 bytes per 160 samples; a payload may carry several frames.
class GsmCodec final : public Codec
{
public:
    // This is the encoded size of one frame; decode accepts only whole multiples of it.
    static constexpr std::size_t kFrameBytes = 33;

    GsmCodec();

    [[nodiscard]] CodecResult encode(std::span<const std::int16_t> pcm,
                                     std::span<std::uint8_t> payload) override;
    [[nodiscard]] CodecResult decode(std::span<const std::uint8_t> payload,
                                     std::span<std::int16_t> pcm) override;
    [[nodiscard]] CodecResult conceal(std::span<std::int16_t> pcm) override;

private:
    struct Destroy
    {
        void operator()(gsm_state* state) const;
    };
    // Using distinct states keeps the encoder and decoder history separate.
    std::unique_ptr<gsm_state, Destroy> m_encoder;
    std::unique_ptr<gsm_state, Destroy> m_decoder;
    Concealer m_concealer;
};

} // namespace iax2
