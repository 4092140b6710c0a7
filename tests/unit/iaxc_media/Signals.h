#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Test signals and the measurements made on them.
namespace signals {

[[nodiscard]] std::vector<std::int16_t> tone(double hz, int sampleRate, double seconds,
                                             double amplitude = 0.5);
// A rising sweep gated on and off four times a second, like syllables.
[[nodiscard]] std::vector<std::int16_t> speechLike(int sampleRate, double seconds);

// Strongest frequency between lowHz and highHz, to a tenth of a hertz.
[[nodiscard]] double peakFrequency(std::span<const std::int16_t> x, int sampleRate, double lowHz,
                                   double highHz);
// Delay (in samples, up to maxLag) at which y best matches x.
[[nodiscard]] std::size_t bestLag(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                                  std::size_t maxLag);
// Signal-to-noise ratio of y against x after aligning and scaling, in dB.
[[nodiscard]] double snrDb(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                           std::size_t maxLag);
// Correlation of the 10 ms RMS envelopes of x and y after aligning.
[[nodiscard]] double envelopeCorrelation(std::span<const std::int16_t> x,
                                         std::span<const std::int16_t> y, int sampleRate,
                                         std::size_t maxLag);
[[nodiscard]] double rms(std::span<const std::int16_t> x);

} // namespace signals
