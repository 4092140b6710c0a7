// CPU of one second of a two-way call, as the engine thread runs it for each client: capture,
// echo cancellation, noise suppression, gain control, encode, jitter buffer, decode,
// concealment, resampling to the device. Two clients talk through their pipelines; the
// per-client figure is half of the pair.
#include "audio/RingBridge.h"
#include "media/AudioPipeline.h"
#include "media/CodecRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace iax2;

namespace {

constexpr int kPeriodsPerSecond = 50;

struct Client
{
    std::unique_ptr<Codec> codec;
    RingBridge bridge;
    AudioPipeline pipeline;
    std::vector<std::int16_t> voice;   // one second at the device rate
    std::vector<std::int16_t> speaker; // one period
    std::uint32_t sentStamp = 0;

    Client(MediaFormat format, int deviceRate, double pitch)
        : codec(createCodec(format)), bridge(static_cast<std::size_t>(deviceRate / 50)),
          pipeline(*codec, bridge, deviceRate), voice(static_cast<std::size_t>(deviceRate)),
          speaker(bridge.speakerRing().frameSamples())
    {
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 600);
        for (std::size_t n = 0; n < voice.size(); ++n) {
            const double t = static_cast<double>(n) / deviceRate;
            const double syllable = std::sin(2 * std::numbers::pi * 4 * t) > 0 ? 1.0 : 0.1;
            voice[n] = static_cast<std::int16_t>(
                syllable * 7000 * std::sin(2 * std::numbers::pi * pitch * t) + noise(random));
        }
    }

    // The device's period p: what the mic heard goes in, the speaker's share comes out.
    void devicePeriod(int p)
    {
        const std::size_t period = speaker.size();
        bridge.onPeriod(std::span(voice).subspan(static_cast<std::size_t>(p) * period, period),
                        speaker);
    }

    void pumpTo(Client& other)
    {
        pipeline.pump([&](std::span<const std::uint8_t> payload) {
            other.pipeline.receive(payload, sentStamp);
            sentStamp += Codec::kFrameMs;
        });
    }
};

void twoWayCallSecond(benchmark::State& state, MediaFormat format, int deviceRate)
{
    Client a(format, deviceRate, 180);
    Client b(format, deviceRate, 240);
    for (auto _ : state) {
        for (int p = 0; p < kPeriodsPerSecond; ++p) {
            a.devicePeriod(p);
            b.devicePeriod(p);
            a.pumpTo(b);
            b.pumpTo(a);
        }
    }
    state.SetLabel(std::string(a.codec->name()) + " aec+ns+agc; device " +
                   std::to_string(deviceRate) + " Hz; two clients");
}

} // namespace

#define CALL_BENCH(name, format, rate)                                                             \
    BENCHMARK_CAPTURE(twoWayCallSecond, name, format, rate)->Unit(benchmark::kMillisecond)

CALL_BENCH(ulaw, MediaFormat::Ulaw, 8000);
CALL_BENCH(alaw, MediaFormat::Alaw, 8000);
CALL_BENCH(gsm, MediaFormat::Gsm, 8000);
CALL_BENCH(speex, MediaFormat::Speex, 8000);
CALL_BENCH(g722, MediaFormat::G722, 16000);
CALL_BENCH(opus, MediaFormat::Opus, 48000);
CALL_BENCH(ulaw_device_48k, MediaFormat::Ulaw, 48000);
