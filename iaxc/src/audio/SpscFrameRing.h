#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace iax2 {

// Fixed-size audio frames passed from one producer thread to one consumer thread.
// All memory is allocated up front; push and pop never lock or allocate, so the
// audio callback may use either end.
class SpscFrameRing
{
public:
    SpscFrameRing(std::size_t frames, std::size_t frameSamples);

    // Producer side. False when the ring is full or the frame has the wrong size.
    [[nodiscard]] bool push(std::span<const std::int16_t> frame) noexcept;
    // Consumer side. False when the ring is empty or the frame has the wrong size.
    [[nodiscard]] bool pop(std::span<std::int16_t> frame) noexcept;

    [[nodiscard]] std::size_t frameSamples() const { return m_frameSamples; }
    [[nodiscard]] std::size_t capacity() const { return m_capacity; }
    // Exact only when read by one of the two ends while the other is idle.
    [[nodiscard]] std::size_t size() const noexcept;

private:
    [[nodiscard]] std::int16_t* slot(std::size_t index) noexcept;

    std::size_t m_frameSamples;
    std::size_t m_capacity;
    std::vector<std::int16_t> m_samples;
    // Counters only grow; the slot is counter % capacity. Separate cache lines keep
    // the two threads from bouncing one line between cores.
    alignas(64) std::atomic<std::size_t> m_written{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
};

} // namespace iax2
