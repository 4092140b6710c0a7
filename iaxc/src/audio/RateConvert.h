#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace iax2 {

// A whole recording taken from one sample rate to another (speexdsp, voice quality), with
// the filter's delay removed so the result lines up with the input. Empty for a bad rate.
[[nodiscard]] std::vector<std::int16_t> convertRate(std::span<const std::int16_t> input,
                                                    int fromRate, int toRate);

} // namespace iax2
