/*
 * Builds the burst signal the mouth plays and turns the ear's recording into one delay per burst.
 * burstTrain writes the bursts and notes where each one starts. burstOnsets finds where bursts
 * start in the recording. burstDelaysMs shifts each onset by the device offset and pairs every
 * sent burst with the first onset inside its delay window. medianOf then reduces those delays to
 * one number.
 */
#include "MouthToEar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace iax2::testing {
namespace {

constexpr double kBurstSeconds = 0.010;
constexpr double kBurstAmplitude = 16000;
constexpr double kOnsetThreshold = 4000;
constexpr double kQuietBetween = 0.15; // bursts closer than this are one burst
constexpr double kLongestDelay = 0.3;  // under the 0.4 s between bursts

} // namespace

BurstTrain burstTrain(int rate, double seconds, double first, double every)
{
    BurstTrain train;
    train.rate = rate;
    train.samples.assign(static_cast<std::size_t>(seconds * rate), 0);
    const auto length = static_cast<std::size_t>(kBurstSeconds * rate);
    for (double at = first; at + kBurstSeconds < seconds; at += every) {
        const auto start = static_cast<std::size_t>(at * rate);
        for (std::size_t n = 0; n < length; ++n) {
            // The pi/2 phase makes each burst a cosine, so its first sample is the full 16000 and
            // is above kOnsetThreshold at once; at 8000 Hz a burst is 80 samples.
            train.samples[start + n] = static_cast<std::int16_t>(
                kBurstAmplitude *
                std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(n) / rate +
                         std::numbers::pi / 2));
        }
        train.at.push_back(static_cast<double>(start) / rate);
    }
    return train;
}

std::vector<double> burstOnsets(const Audio& heard)
{
    std::vector<double> onsets;
    double last = -1;
    for (std::size_t n = 0; n < heard.samples.size(); ++n) {
        const double t = static_cast<double>(n) / heard.rate;
        if (std::abs(heard.samples[n]) > kOnsetThreshold) {
            // Inside a burst the waveform dips below the threshold near each zero crossing, so a
            // loud sample starts a new onset only when the previous loud sample was more than 0.15
            // s earlier.
            if (last < 0 || t - last > kQuietBetween) {
                onsets.push_back(t);
            }
            last = t;
        }
    }
    return onsets;
}

std::vector<double> burstDelaysMs(const BurstTrain& sent, const std::vector<double>& heard,
                                  std::chrono::microseconds deviceOffset)
{
    const double offset = static_cast<double>(deviceOffset.count()) / 1e6;
    std::vector<double> delays;
    for (const double at : sent.at) {
        // Heard at (ear start + onset); said at (mouth start + at).
        const auto match = std::find_if(heard.begin(), heard.end(), [&](double onset) {
            // Example: burst sent 0.5 s into the mouth's file, onset 0.47 s into the ear's, ear
            // device started 0.08 s after the mouth's: delay 0.05 s, stored as 50 ms.
            const double delay = onset + offset - at;
            return delay >= 0 && delay < kLongestDelay;
        });
        if (match != heard.end()) {
            delays.push_back(1000 * (*match + offset - at));
        }
    }
    return delays;
}

double medianOf(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    // For an even count this takes the upper of the two middle values; an empty list gives 0.
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

} // namespace iax2::testing
