#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

struct SpeexResamplerState_;

namespace iax2 {

// Converts 16-bit mono audio between a device's rate and a codec's rate.
// Equal rates pass straight through.
class Resampler
{
public:
    // quality 0..10; 3 is the usual choice for voice.
    Resampler(int inRate, int outRate, int quality = 3);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    [[nodiscard]] int inRate() const { return m_inRate; }
    [[nodiscard]] int outRate() const { return m_outRate; }
    [[nodiscard]] bool valid() const { return m_inRate == m_outRate || m_state != nullptr; }
    // Output room needed for inSamples of input.
    [[nodiscard]] std::size_t maxOutputFor(std::size_t inSamples) const;
    // Consumes all of input; no value when output is smaller than maxOutputFor().
    [[nodiscard]] std::optional<std::size_t> process(std::span<const std::int16_t> input,
                                                     std::span<std::int16_t> output);

private:
    struct Destroy
    {
        void operator()(SpeexResamplerState_* state) const;
    };
    int m_inRate;
    int m_outRate;
    std::unique_ptr<SpeexResamplerState_, Destroy> m_state;
};

} // namespace iax2
