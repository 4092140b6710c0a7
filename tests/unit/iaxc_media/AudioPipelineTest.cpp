/*
 * Runs AudioPipeline as a loopback. Each device period passes through RingBridge, and each engine
 * tick's encoded payload goes straight back into receive, so the microphone tone should come out
 * of the speaker after coding and rate conversion. The cases cover devices at the codec rate and
 * at 44.1 or 48 kHz, plus an input level of 0 that must leave the call silent. A separate test
 * checks that a late pump does not leave the speaker ring permanently deeper.
 */
#include "Signals.h"

#include "media/AudioPipeline.h"
#include "media/CodecRegistry.h"

#include <gtest/gtest.h>

using namespace iax2;

namespace {

struct LoopCase
{
    const char* name;
    MediaFormat format;
    int deviceRate;
    float inputLevel;
    bool expectTone;
};

// Runs a call whose sent audio comes straight back, with the audio thread's
// side driven by hand: one device period, then one engine tick, 150 times.
std::vector<std::int16_t> loopBack(const LoopCase& c)
{
    auto codec = createCodec(c.format);
    // 20 ms periods: 160 samples at 8 kHz, 960 at 48 kHz, 882 at 44.1 kHz.
    const auto period = static_cast<std::size_t>(c.deviceRate / 50);
    RingBridge bridge(period);
    AudioPipeline pipeline(*codec, bridge, c.deviceRate);
    // Echo cancelling, noise suppression and gain control are off, so what reaches the codec
    // depends only on the tone and the input level.
    pipeline.setMicSettings({.echoCancel = false, .noiseSuppress = false, .autoGain = false});
    pipeline.setInputLevel(c.inputLevel);
    const auto mic = signals::tone(1000, c.deviceRate, 3.0, 0.3);
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> speaker(period);
    std::uint32_t timestamp = 0;
    // 150 periods of 20 ms span 3 s, the length of tone requested above.
    for (std::size_t p = 0; p < 150; ++p) {
        // The device runs before the tick, so the period played here can only hold audio that
        // earlier ticks queued.
        bridge.onPeriod(std::span(mic).subspan(p * period, period), speaker);
        heard.insert(heard.end(), speaker.begin(), speaker.end());
        pipeline.tick([&](std::span<const std::uint8_t> payload) {
            pipeline.receive(payload, timestamp);
            // Each payload advances the timestamp by one codec frame, as a sender stepping in real
            // time would.
            timestamp += Codec::kFrameMs;
        });
    }
    EXPECT_EQ(pipeline.droppedSpeakerPeriods(), 0u) << c.name;
    return heard;
}

class AudioPipelineLoop : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(AudioPipelineLoop, WhatTheMicHearsComesOutOfTheSpeaker)
{
    const LoopCase& c = GetParam();
    const auto heard = loopBack(c);
    const auto lastSecond = std::span(heard).last(static_cast<std::size_t>(c.deviceRate));
    if (!c.expectTone) {
        // With the input level at 0, the last second must be close to silence: RMS under 10.
        EXPECT_LT(signals::rms(lastSecond), 10.0);
        return;
    }
    // The frequency check uses only the first quarter of the last second: 250 ms.
    EXPECT_NEAR(
        signals::peakFrequency(lastSecond.first(lastSecond.size() / 4), c.deviceRate, 500, 1500),
        1000.0, 5.0);
    const auto period = static_cast<std::size_t>(c.deviceRate / 50);
    for (std::size_t at = 0; at < lastSecond.size(); at += period) {
        // Every 20 ms period of the last second must carry sound. The bound is one fifth of
        // 0.3·32767/1.41, about 1394, so a single empty period fails the test.
        ASSERT_GT(signals::rms(lastSecond.subspan(at, period)), 0.2 * 0.3 * 32767 / 1.41)
            << "a gap in playout at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AudioPipelineLoop,
    ::testing::Values(LoopCase{"ulaw_at_8k", MediaFormat::Ulaw, 8000, 1.0f, true},
                      LoopCase{"ulaw_device_48k", MediaFormat::Ulaw, 48000, 1.0f, true},
                      LoopCase{"g722_device_44k1", MediaFormat::G722, 44100, 1.0f, true},
                      LoopCase{"opus_device_48k", MediaFormat::Opus, 48000, 1.0f, true},
                      LoopCase{"mic_muted_by_level", MediaFormat::Alaw, 8000, 0.0f, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace

namespace {

TEST(AudioPipelinePump, ALatePumpLeavesNoLastingDelay)
{
    auto codec = createCodec(MediaFormat::Ulaw);
    RingBridge bridge(160);
    AudioPipeline pipeline(*codec, bridge, 8000);
    std::vector<std::int16_t> mic(160);
    std::vector<std::int16_t> speaker(160);
    const auto ignore = [](std::span<const std::uint8_t>) {};
    const auto period = [&] { bridge.onPeriod(mic, speaker); };
    for (int p = 0; p < 10; ++p) {
        period();
        pipeline.pump(ignore);
    }
    // With one pump per device period, exactly one period stays queued for the device.
    EXPECT_EQ(bridge.speakerRing().size(), 1u) << "the steady state: one period ahead";
    // The engine misses a period: the device runs dry once, then two periods wait for it.
    period();
    period();
    pipeline.pump(ignore);
    for (int p = 0; p < 5; ++p) {
        period();
        pipeline.pump(ignore);
    }
    EXPECT_EQ(bridge.speakerRing().size(), 1u) << "back to one period ahead";
    // Getting back to that depth costs exactly one dropped frame.
    EXPECT_EQ(pipeline.skippedSpeakerFrames(), 1u);
}

} // namespace
