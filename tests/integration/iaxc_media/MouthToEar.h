#pragma once
// Mouth-to-ear delay through the library: short bursts played into one engine's microphone
// file are found again in the other engine's speaker file. Both WAV devices keep real time
// from their start, so a sample's place in its file plus the device's start time is when it
// was captured or played.

#include <chrono>
#include <vector>

#include "Phones.h"

namespace iax2::testing {

struct BurstTrain
{
    int rate = 0;
    std::vector<std::int16_t> samples;
    std::vector<double> at; // seconds into the file where each burst starts
};

// 10 ms bursts of 1 kHz every `every` seconds from `first` on, silence between.
[[nodiscard]] BurstTrain burstTrain(int rate, double seconds, double first, double every);

// Where bursts start in a recording, in seconds.
[[nodiscard]] std::vector<double> burstOnsets(const Audio& heard);

// The delay of each sent burst that was heard, in ms; deviceOffset is when the ear's device
// started minus when the mouth's did.
[[nodiscard]] std::vector<double> burstDelaysMs(const BurstTrain& sent,
                                                const std::vector<double>& heard,
                                                std::chrono::microseconds deviceOffset);

[[nodiscard]] double medianOf(std::vector<double> values);

} // namespace iax2::testing
