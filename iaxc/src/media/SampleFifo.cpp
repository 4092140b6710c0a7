/*
 * Keeps samples in a fixed vector between m_start and m_end. pop() only advances m_start, and
 * push() slides the held samples to the front when the tail lacks room.
 */
#include "SampleFifo.h"

#include <algorithm>

namespace iax2 {

SampleFifo::SampleFifo(std::size_t capacity) : m_samples(capacity) {}

bool SampleFifo::push(std::span<const std::int16_t> samples)
{
    if (size() + samples.size() > m_samples.size()) {
        return false;
    }
    // Worked: with capacity 480, samples held at 320..400 and 160 being pushed, 560 exceeds 480.
    // The 80 held samples move to 0..80, and the new ones land at 80..240.
    if (m_end + samples.size() > m_samples.size()) {
        // Slide what is held to the front; it is at most a few frames.
        std::copy(m_samples.begin() + static_cast<std::ptrdiff_t>(m_start),
                  m_samples.begin() + static_cast<std::ptrdiff_t>(m_end), m_samples.begin());
        m_end -= m_start;
        m_start = 0;
    }
    std::copy(samples.begin(), samples.end(),
              m_samples.begin() + static_cast<std::ptrdiff_t>(m_end));
    m_end += samples.size();
    return true;
}

bool SampleFifo::pop(std::span<std::int16_t> out)
{
    if (size() < out.size()) {
        return false;
    }
    const auto from = m_samples.begin() + static_cast<std::ptrdiff_t>(m_start);
    std::copy(from, from + static_cast<std::ptrdiff_t>(out.size()), out.begin());
    m_start += out.size();
    return true;
}

} // namespace iax2
