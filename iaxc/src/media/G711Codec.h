#pragma once

#include "Codec.h"
#include "Concealer.h"

namespace iax2 {

// G.711 µ-law or A-law: one byte per sample, any whole number of samples per payload.
class G711Codec final : public Codec
{
public:
    enum class Law
    {
        Ulaw,
        Alaw
    };

    explicit G711Codec(Law law);

    [[nodiscard]] CodecResult encode(std::span<const std::int16_t> pcm,
                                     std::span<std::uint8_t> payload) override;
    [[nodiscard]] CodecResult decode(std::span<const std::uint8_t> payload,
                                     std::span<std::int16_t> pcm) override;
    [[nodiscard]] CodecResult conceal(std::span<std::int16_t> pcm) override;

private:
    Law m_law;
    Concealer m_concealer;
};

} // namespace iax2
