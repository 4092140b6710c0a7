#include "Tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tones {
namespace {

constexpr double DtmfSeconds = 0.2;
// Each sine of a pair at about -9 dBFS, so the pair never clips.
constexpr double Amplitude = 0.35 * 32767;
// Short ramps at each edge keep a cadence free of clicks.
constexpr double RampSeconds = 0.005;

Tone dtmf(const std::string& key, double rowHz, double columnHz)
{
    return {"Dtmf-" + key + ".wav", {{DtmfSeconds, rowHz, columnHz}}};
}

void appendSegment(const Segment& segment, std::vector<std::int16_t>& out)
{
    const auto count = static_cast<int>(std::lround(segment.seconds * SampleRate));
    const int ramp = static_cast<int>(RampSeconds * SampleRate);
    for (int n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / SampleRate;
        double value = 0;
        for (const double hz : {segment.lowHz, segment.highHz})
            if (hz > 0)
                value += Amplitude * std::sin(2 * std::numbers::pi * hz * t);
        const double edge = std::min(
            {1.0, static_cast<double>(n) / ramp, static_cast<double>(count - 1 - n) / ramp});
        out.push_back(static_cast<std::int16_t>(std::lround(value * edge)));
    }
}

} // namespace

std::vector<Tone> allTones()
{
    // ITU-T Q.23 keypad: rows 697 770 852 941 Hz, columns 1209 1336 1477 Hz.
    std::vector<Tone> all = {
        dtmf("1", 697, 1209),    dtmf("2", 697, 1336), dtmf("3", 697, 1477),
        dtmf("4", 770, 1209),    dtmf("5", 770, 1336), dtmf("6", 770, 1477),
        dtmf("7", 852, 1209),    dtmf("8", 852, 1336), dtmf("9", 852, 1477),
        dtmf("star", 941, 1209), dtmf("0", 941, 1336), dtmf("pound", 941, 1477),
    };
    // Ring-back while the far end rings: 400+450 Hz, 0.4 on 0.2 off 0.4 on 2.0 off.
    all.push_back({"RING.wav", {{0.4, 400, 450}, {0.2, 0, 0}, {0.4, 400, 450}, {2.0, 0, 0}}});
    // Ringing of an incoming call: 440+480 Hz, 2 s on 4 s off.
    all.push_back({"RingIN.wav", {{2.0, 440, 480}, {4.0, 0, 0}}});
    return all;
}

std::vector<std::int16_t> render(const Tone& tone)
{
    std::vector<std::int16_t> samples;
    for (const Segment& segment : tone.cadence)
        appendSegment(segment, samples);
    return samples;
}

} // namespace tones
