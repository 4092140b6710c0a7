/*
 * Builds test signals and the measurements the media tests make on them. Frequency is measured by
 * correlating with a cosine and sine at one frequency and scanning for the strongest. Alignment
 * slides one signal against the other and picks the largest dot product. snrDb and
 * envelopeCorrelation both build on that idea: the first compares the waveforms, the second
 * compares 10 ms RMS envelopes using Pearson correlation.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace signals {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// This is a single-bin Fourier magnitude squared. It is not normalised, so values can only be
// compared for the same x, as scan does.
double power(std::span<const std::int16_t> x, double hz, int sampleRate)
{
    double re = 0;
    double im = 0;
    const double step = kTwoPi * hz / sampleRate;
    for (std::size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(step * static_cast<double>(n));
        im += x[n] * std::sin(step * static_cast<double>(n));
    }
    return re * re + im * im;
}

// The range includes both ends. Because bestPower starts at -1, the first frequency is always
// taken, and on a tie the lower frequency wins.
double scan(std::span<const std::int16_t> x, int sampleRate, double low, double high, double step)
{
    double best = low;
    double bestPower = -1;
    for (double f = low; f <= high; f += step) {
        if (const double p = power(x, f, sampleRate); p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

// Only the overlap of the two spans is summed, so a shorter span simply truncates the product.
double dot(std::span<const std::int16_t> a, std::span<const std::int16_t> b)
{
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        sum += static_cast<double>(a[i]) * b[i];
    }
    return sum;
}

// Non-overlapping windows are used, and a tail shorter than one window is dropped; 170 samples
// with a window of 80 give two values.
std::vector<double> envelope(std::span<const std::int16_t> x, std::size_t window)
{
    std::vector<double> out;
    for (std::size_t i = 0; i + window <= x.size(); i += window) {
        out.push_back(rms(x.subspan(i, window)));
    }
    return out;
}

// Both means and sums use only the first n values, where n is the shorter length, so longer inputs
// are cut to match.
double pearson(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0;
    double mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i] / static_cast<double>(n);
        mb += b[i] / static_cast<double>(n);
    }
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace

std::vector<std::int16_t> tone(double hz, int sampleRate, double seconds, double amplitude)
{
    // The sample count truncates: 0.02 s at 8000 Hz gives 160 samples.
    std::vector<std::int16_t> out(static_cast<std::size_t>(sampleRate * seconds));
    for (std::size_t n = 0; n < out.size(); ++n) {
        // The amplitude is a fraction of full scale, so the default 0.5 peaks near 16383, and the
        // cast truncates toward zero.
        out[n] = static_cast<std::int16_t>(
            amplitude * 32767 * std::sin(kTwoPi * hz * static_cast<double>(n) / sampleRate));
    }
    return out;
}

std::vector<std::int16_t> speechLike(int sampleRate, double seconds)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(sampleRate * seconds));
    double phase = 0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        // The frequency rises linearly from 200 Hz at the start to 1800 Hz at the end.
        const double hz = 200 + 1600 * (t / seconds);
        // Phase is accumulated instead of computed from t, so the sweep stays continuous as its
        // frequency changes.
        phase += kTwoPi * hz / sampleRate;
        // Only the positive half of the sine passes, so the signal is silent half of the time.
        const double gate = std::max(0.0, std::sin(kTwoPi * 2 * t)); // 4 bursts a second
        out[n] = static_cast<std::int16_t>(12000 * gate * std::sin(phase));
    }
    return out;
}

double peakFrequency(std::span<const std::int16_t> x, int sampleRate, double lowHz, double highHz)
{
    // A 2 Hz coarse grid is followed by a 0.1 Hz grid within ±2 Hz of the coarse winner.
    const double coarse = scan(x, sampleRate, lowHz, highHz, 2.0);
    return scan(x, sampleRate, coarse - 2.0, coarse + 2.0, 0.1);
}

std::size_t bestLag(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                    std::size_t maxLag)
{
    std::size_t best = 0;
    double bestScore = -1e300;
    // Only y is shifted, so this finds how late y is relative to x. The loop stops before the lag
    // reaches y's length.
    for (std::size_t lag = 0; lag <= maxLag && lag < y.size(); ++lag) {
        if (const double score = dot(x, y.subspan(lag)); score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

double snrDb(std::span<const std::int16_t> x, std::span<const std::int16_t> y, std::size_t maxLag)
{
    const auto aligned = y.subspan(bestLag(x, y, maxLag));
    const auto ref = x.first(std::min(x.size(), aligned.size()));
    // This is the least-squares scale of x onto y: if y is exactly 0.5·x, the gain is 0.5 and the
    // noise is 0.
    const double gain = dot(ref, aligned) / dot(ref, ref);
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const double s = gain * ref[i];
        signal += s * s;
        noise += (aligned[i] - s) * (aligned[i] - s);
    }
    // The noise floor of 1e-9 turns a perfect match into a large finite figure instead of dividing
    // by zero.
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

double envelopeCorrelation(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                           int sampleRate, std::size_t maxLag)
{
    // Align on the envelopes themselves: vocoders keep the envelope, not the waveform.
    const auto window = static_cast<std::size_t>(sampleRate / 100);
    const auto ex = envelope(x, window);
    const auto ey = envelope(y, window);
    double best = -1;
    // The lag advances in whole windows, so a maxLag of 400 samples at 8000 Hz tries envelope
    // shifts 0 to 5.
    for (std::size_t lag = 0; lag <= maxLag / window && lag < ey.size(); ++lag) {
        best = std::max(
            best, pearson(ex, std::vector<double>(ey.begin() + static_cast<std::ptrdiff_t>(lag),
                                                  ey.end())));
    }
    // Stays -1 if no lag could be tried.
    return best;
}

double rms(std::span<const std::int16_t> x)
{
    return x.empty() ? 0.0 : std::sqrt(dot(x, x) / static_cast<double>(x.size()));
}

} // namespace signals
