#pragma once

#include <chrono>
#include <cstddef>

namespace iax2 {

// Devices without hardware run in 20 ms periods, the same as one voice frame.
inline constexpr std::chrono::microseconds kDevicePeriod{20000};

[[nodiscard]] constexpr std::size_t periodSamplesAt(int sampleRate)
{
    return static_cast<std::size_t>(sampleRate) * kDevicePeriod.count() / 1000000;
}

} // namespace iax2
