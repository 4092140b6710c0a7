/*
 * Declares the G.722 codec. It owns its spandsp encoder and decoder through unique_ptrs whose
 * deleters call the library's free functions, plus a Concealer for lost frames.
 */
#pragma once

#include "Codec.h"
#include "Concealer.h"

#include <memory>

// These forward declarations keep the spandsp headers out of code that includes this one.
struct g722_encode_state_s;
struct g722_decode_state_s;

namespace iax2 {

// G.722 at 64 kbit/s: 16 kHz audio, one byte per two samples.
class G722Codec final : public Codec
{
public:
    G722Codec();

    [[nodiscard]] CodecResult encode(std::span<const std::int16_t> pcm,
                                     std::span<std::uint8_t> payload) override;
    [[nodiscard]] CodecResult decode(std::span<const std::uint8_t> payload,
                                     std::span<std::int16_t> pcm) override;
    [[nodiscard]] CodecResult conceal(std::span<std::int16_t> pcm) override;

private:
    struct FreeEncoder
    {
        void operator()(g722_encode_state_s* state) const;
    };
    struct FreeDecoder
    {
        void operator()(g722_decode_state_s* state) const;
    };
    // Each state is released by its deleter when the codec is destroyed.
    std::unique_ptr<g722_encode_state_s, FreeEncoder> m_encoder;
    std::unique_ptr<g722_decode_state_s, FreeDecoder> m_decoder;
    Concealer m_concealer;
};

} // namespace iax2
