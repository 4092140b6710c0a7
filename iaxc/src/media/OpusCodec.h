#pragma once

#include "Codec.h"

#include <memory>

struct OpusEncoder;
struct OpusDecoder;

namespace iax2 {

// Opus in VoIP mode. The bitstream is independent of the rate we run it at;
// 16 kHz keeps the rest of the pipeline at the same rates as G.722.
class OpusCodec final : public Codec
{
public:
    explicit OpusCodec(int sampleRate = 16000, int bitrate = 24000);

    [[nodiscard]] CodecResult encode(std::span<const std::int16_t> pcm,
                                     std::span<std::uint8_t> payload) override;
    [[nodiscard]] CodecResult decode(std::span<const std::uint8_t> payload,
                                     std::span<std::int16_t> pcm) override;
    [[nodiscard]] CodecResult conceal(std::span<std::int16_t> pcm) override;

private:
    struct FreeEncoder
    {
        void operator()(OpusEncoder* state) const;
    };
    struct FreeDecoder
    {
        void operator()(OpusDecoder* state) const;
    };
    std::unique_ptr<OpusEncoder, FreeEncoder> m_encoder;
    std::unique_ptr<OpusDecoder, FreeDecoder> m_decoder;
};

} // namespace iax2
