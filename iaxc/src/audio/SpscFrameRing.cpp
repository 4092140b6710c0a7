/*
 * Lays frames end to end in one vector and indexes them with two ever-growing counters: the
 * producer owns m_written and the consumer owns m_read.
 */
#include "SpscFrameRing.h"

#include <algorithm>

namespace iax2 {

SpscFrameRing::SpscFrameRing(std::size_t frames, std::size_t frameSamples)
    : m_frameSamples(frameSamples), m_capacity(std::max<std::size_t>(frames, 1)),
      m_samples(m_capacity * frameSamples)
{
}

std::int16_t* SpscFrameRing::slot(std::size_t index) noexcept
{
    return m_samples.data() + (index % m_capacity) * m_frameSamples;
}

bool SpscFrameRing::push(std::span<const std::int16_t> frame) noexcept
{
    if (frame.size() != m_frameSamples) {
        return false;
    }
    const std::size_t written = m_written.load(std::memory_order_relaxed);
    // The unsigned difference counts queued frames even if the counters wrap; with a capacity of
    // 8, written 10 and read 2 means full.
    if (written - m_read.load(std::memory_order_acquire) == m_capacity) {
        return false;
    }
    std::copy(frame.begin(), frame.end(), slot(written));
    // The release after the copy makes the samples visible to a pop that acquires this counter.
    m_written.store(written + 1, std::memory_order_release);
    return true;
}

bool SpscFrameRing::pop(std::span<std::int16_t> frame) noexcept
{
    if (frame.size() != m_frameSamples) {
        return false;
    }
    const std::size_t read = m_read.load(std::memory_order_relaxed);
    if (read == m_written.load(std::memory_order_acquire)) {
        return false;
    }
    const std::int16_t* source = slot(read);
    std::copy(source, source + m_frameSamples, frame.begin());
    m_read.store(read + 1, std::memory_order_release);
    return true;
}

std::size_t SpscFrameRing::size() const noexcept
{
    return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
}

} // namespace iax2
