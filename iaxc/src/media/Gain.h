#pragma once

#include <cstdint>
#include <span>

namespace iax2 {

// Scales samples by a volume level; levels outside 0.0-1.0 are clamped.
void applyGain(std::span<std::int16_t> samples, float level);

} // namespace iax2
