/*
 * These tests check the send and receive sample path: the Resampler converting rates frame by
 * frame, applyGain scaling and clamping, and MicProcessor's echo cancelling, noise suppression and
 * automatic gain, each switched on alone. Inputs come from the signals helpers (tones, a
 * speech-like sweep, seeded noise) and are judged by measurements on the output. MicProcessor runs
 * go through processed(), which feeds the microphone and the played speaker signal in matching
 * 160-sample frames. Levels are compared only over the tail of each run, after the processing has
 * had time to adapt.
 */
#include "Signals.h"

#include "media/Gain.h"
#include "media/MicProcessor.h"
#include "media/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace iax2;

namespace {

constexpr std::size_t kFrame = 160;

double db(double ratio)
{
    // Converts an amplitude ratio to decibels, so a ratio of 0.1 gives -20 dB and 2 gives about +6
    // dB.
    return 20 * std::log10(ratio);
}

struct RateCase
{
    int from;
    int to;
};

class ResamplerRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(ResamplerRates, FrameByFrameKeepsPitchAndLength)
{
    const auto [from, to] = GetParam();
    Resampler resampler(from, to);
    ASSERT_TRUE(resampler.valid());
    const auto input = signals::tone(1000, from, 1.0);
    // Frames are 20 ms at the input rate: 160 samples at 8000 Hz, 882 at 44100 Hz.
    const auto frame = static_cast<std::size_t>(from / 50);
    std::vector<std::int16_t> output;
    // The chunk is sized by maxOutputFor, so a failed process call here means the resampler wanted
    // more room than it promised.
    std::vector<std::int16_t> chunk(resampler.maxOutputFor(frame));
    for (std::size_t at = 0; at + frame <= input.size(); at += frame) {
        const auto written = resampler.process(std::span(input).subspan(at, frame), chunk);
        ASSERT_TRUE(written.has_value());
        // Only the samples actually written are kept; the chunk beyond *written holds stale data
        // from earlier frames.
        output.insert(output.end(), chunk.begin(), chunk.begin() + static_cast<long>(*written));
    }
    // The filter holds back a few samples; nothing may pile up or go missing beyond that.
    EXPECT_NEAR(static_cast<double>(output.size()), to, to / 100.0);
    // Skips the first quarter of the output so the filter's start-up is not measured, then takes a
    // quarter second at the output rate.
    const auto settled =
        std::span(output).subspan(output.size() / 4, static_cast<std::size_t>(to / 4));
    EXPECT_NEAR(signals::peakFrequency(settled, to, 500, 1500), 1000.0, 5.0);
}

// The 16000 to 16000 case runs the same checks when no rate change is needed.
INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{8000, 48000}, RateCase{48000, 8000},
                                           RateCase{44100, 16000}, RateCase{16000, 16000}));

TEST(Resampler, RefusesAShortOutputInsteadOfDroppingInput)
{
    Resampler resampler(8000, 16000);
    std::vector<std::int16_t> input(160);
    std::vector<std::int16_t> output(300);
    // Doubling 160 samples needs about 320 output slots, so 300 must be refused with no value
    // rather than a truncated result.
    EXPECT_FALSE(resampler.process(input, output).has_value());
    EXPECT_FALSE(Resampler(0, 8000).valid());
}

TEST(Gain, ScalesAndClampsTheLevel)
{
    const std::vector<std::int16_t> input = {1000, -1000, 32767, -32768};
    struct Case
    {
        float level;
        std::vector<std::int16_t> expected;
    };
    const std::vector<Case> cases = {
        {1.0f, input},
        {0.5f, {500, -500, 16384, -16384}},
        {0.0f, {0, 0, 0, 0}},
        {2.0f, input},         // above full scale: clamped to 1
        {-1.0f, {0, 0, 0, 0}}, // below zero: clamped to 0
        {std::nanf(""), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto samples = input;
        applyGain(samples, c.level);
        EXPECT_EQ(samples, c.expected) << c.level;
    }
}

// White noise shaped by the speech-like envelope: what a far-end talker looks like.
std::vector<std::int16_t> farEndTalker(double seconds)
{
    auto out = signals::speechLike(8000, seconds);
    // A fixed seed keeps the noise, and so the test outcome, identical on every run.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 0.5);
    for (auto& s : out) {
        // Each sample is scaled by its own random factor around 0.6, giving noisy speech-shaped
        // bursts rather than a clean sweep.
        s = static_cast<std::int16_t>(s * (0.6 + noise(random)));
    }
    return out;
}

// Runs mic through a processor frame by frame; no speaker means the far end is silent.
std::vector<std::int16_t> processed(const MicSettings& settings,
                                    const std::vector<std::int16_t>& mic,
                                    const std::vector<std::int16_t>& speaker = {})
{
    MicProcessor processor(8000, kFrame);
    processor.configure(settings);
    auto sent = mic;
    // With no speaker given, the far end is all zeros of the mic's length, so both spans always
    // cover the same range.
    const auto played = speaker.empty() ? std::vector<std::int16_t>(mic.size(), 0) : speaker;
    // The processor works in place on the copy; trailing samples that do not fill a whole frame
    // are returned unchanged.
    for (std::size_t at = 0; at + kFrame <= sent.size(); at += kFrame) {
        processor.process(std::span(sent).subspan(at, kFrame),
                          std::span(played).subspan(at, kFrame));
    }
    return sent;
}

// Level change over the last `samples` samples, in dB.
double tailGainDb(const std::vector<std::int16_t>& before, const std::vector<std::int16_t>& after,
                  std::size_t samples)
{
    // Compares RMS over the final samples of both signals; at 8 kHz, 8000 samples is the last
    // second.
    const auto from = before.size() - samples;
    return db(signals::rms(std::span(after).subspan(from)) /
              signals::rms(std::span(before).subspan(from)));
}

TEST(MicProcessor, CancelsTheSpeakerEchoedIntoTheMic)
{
    const auto speaker = farEndTalker(6.0);
    constexpr std::size_t kEchoDelay = 80; // 10 ms through the room
    std::vector<std::int16_t> mic(speaker.size(), 0);
    // The mic hears the speaker 80 samples later at half amplitude, with nothing else in the room.
    for (std::size_t i = kEchoDelay; i < mic.size(); ++i) {
        mic[i] = static_cast<std::int16_t>(speaker[i - kEchoDelay] / 2);
    }
    const auto sent =
        processed({.echoCancel = true, .noiseSuppress = false, .autoGain = false}, mic, speaker);
    // -20 dB means the residual echo in the last second is below a tenth of the echo's RMS.
    EXPECT_LT(tailGainDb(mic, sent, 8000), -20.0);
}

TEST(MicProcessor, SuppressesSteadyNoise)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 1000);
    std::vector<std::int16_t> mic(8000 * 3);
    for (auto& s : mic) {
        s = static_cast<std::int16_t>(noise(random));
    }
    const auto sent =
        processed({.echoCancel = false, .noiseSuppress = true, .autoGain = false}, mic);
    EXPECT_LT(tailGainDb(mic, sent, 8000), -10.0);
}

TEST(MicProcessor, AutomaticGainLiftsAQuietTalker)
{
    auto mic = signals::speechLike(8000, 8.0);
    for (auto& s : mic) {
        // Each sample is divided by 30, so the sweep's 12000 peak becomes 400.
        s = static_cast<std::int16_t>(s / 30); // about -38 dBFS
    }
    const auto sent =
        processed({.echoCancel = false, .noiseSuppress = false, .autoGain = true}, mic);
    // Looks at the last two seconds and requires more than a doubling of level.
    EXPECT_GT(tailGainDb(mic, sent, 16000), 6.0);
}

TEST(MicProcessor, AllStepsOffLeavesTheMicUntouched)
{
    const auto mic = signals::speechLike(8000, 0.5);
    // Even with a far-end signal playing, disabling every step must give back exactly the input
    // samples.
    EXPECT_EQ(processed({.echoCancel = false, .noiseSuppress = false, .autoGain = false}, mic,
                        farEndTalker(0.5)),
              mic);
}

} // namespace
