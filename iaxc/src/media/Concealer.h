#pragma once

#include "Codec.h"

#include <cstdint>
#include <memory>
#include <span>

namespace iax2 {

// Packet-loss concealment for codecs that have none of their own: remembers the
// decoded audio and, for a lost frame, repeats the last pitch period fading out.
class Concealer
{
public:
    Concealer();
    ~Concealer();
    Concealer(Concealer&&) noexcept;
    Concealer& operator=(Concealer&&) noexcept;

    // Call with every frame actually decoded.
    void remember(std::span<std::int16_t> pcm);
    // Fills frameSamples samples of pcm.
    [[nodiscard]] CodecResult fill(std::span<std::int16_t> pcm, std::size_t frameSamples);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace iax2
