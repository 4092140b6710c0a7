/*
 * Scales samples in place by a level clamped to 0..1; NaN is treated as silence.
 */
#include "Gain.h"

#include <algorithm>
#include <cmath>

namespace iax2 {

void applyGain(std::span<std::int16_t> samples, float level)
{
    const float gain = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    if (gain == 1.0f) {
        return;
    }
    for (auto& sample : samples) {
        // A gain of at most 1 keeps the rounded product within int16 range.
        sample = static_cast<std::int16_t>(std::lround(static_cast<float>(sample) * gain));
    }
}

} // namespace iax2
