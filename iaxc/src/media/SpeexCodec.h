#pragma once

#include "Codec.h"

#include <memory>

namespace iax2 {

// Speex narrowband (8 kHz). A payload may carry several 20 ms frames back to back.
class SpeexCodec final : public Codec
{
public:
    // quality 0..10; 8 gives 15 kbit/s.
    explicit SpeexCodec(int quality = 8);
    ~SpeexCodec() override;

    [[nodiscard]] CodecResult encode(std::span<const std::int16_t> pcm,
                                     std::span<std::uint8_t> payload) override;
    [[nodiscard]] CodecResult decode(std::span<const std::uint8_t> payload,
                                     std::span<std::int16_t> pcm) override;
    [[nodiscard]] CodecResult conceal(std::span<std::int16_t> pcm) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace iax2
