#pragma once
// A steady 1 kHz tone, encoded 20 ms at a time in the call's voice format.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/Codec.h"
#include "protocol/ProtocolConstants.h"

namespace iax2::testpeer {

class ToneSource
{
public:
    // Null when the format is not one we can encode.
    [[nodiscard]] static std::unique_ptr<ToneSource> create(MediaFormat format);
    explicit ToneSource(std::unique_ptr<Codec> codec);

    // The next 20 ms, encoded; empty if the codec failed.
    [[nodiscard]] std::span<const std::uint8_t> nextFrame();

private:
    std::unique_ptr<Codec> m_codec;
    std::vector<std::int16_t> m_pcm;
    std::vector<std::uint8_t> m_payload;
    std::uint64_t m_sample = 0;
};

} // namespace iax2::testpeer
