#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace iax2 {

// A first-in first-out run of samples with room fixed at construction, used to
// cut audio from one frame size into another.
class SampleFifo
{
public:
    explicit SampleFifo(std::size_t capacity);

    [[nodiscard]] std::size_t size() const { return m_end - m_start; }
    // False (and nothing stored) when the samples do not fit.
    [[nodiscard]] bool push(std::span<const std::int16_t> samples);
    // False (and nothing taken) when fewer than out.size() samples are held.
    [[nodiscard]] bool pop(std::span<std::int16_t> out);

private:
    std::vector<std::int16_t> m_samples;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

} // namespace iax2
