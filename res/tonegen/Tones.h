#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The phone's tone files: one description per file, rendered to 16-bit mono PCM.
namespace tones {

constexpr int SampleRate = 8000;

// A stretch of a cadence: the sum of up to two sines, or silence when both are 0.
struct Segment
{
    double seconds;
    double lowHz;
    double highHz;
};

struct Tone
{
    std::string fileName;
    std::vector<Segment> cadence;
};

// DTMF keys 0-9, star and pound, then the ring-back and incoming-ring cadences.
[[nodiscard]] std::vector<Tone> allTones();

[[nodiscard]] std::vector<std::int16_t> render(const Tone& tone);

} // namespace tones
