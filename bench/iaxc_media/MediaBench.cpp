// CPU cost of one second of call audio through each codec and the microphone chain.
// Each iteration handles one second of audio, so "per_second_of_audio" time / 10 ms
// is the share of one core in percent.
#include "media/CodecRegistry.h"
#include "media/MicProcessor.h"
#include "media/VoicePlayout.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace iax2;

namespace {

// Frames in one second; with 20 ms frames that is 1000 / 20 = 50.
constexpr int kFramesPerSecond = 1000 / Codec::kFrameMs;

// Speech-like test input: a gliding tone with noise, so codecs do real work.
std::vector<std::int16_t> talker(int sampleRate)
{
    // One second of samples at the given rate.
    std::vector<std::int16_t> out(static_cast<std::size_t>(sampleRate));
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 800);
    double phase = 0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        // The phase advances by the current frequency, which glides linearly from 300 Hz at the
        // start to 800 Hz at the end (550 Hz half-way); accumulating it keeps the tone continuous.
        phase +=
            2 * std::numbers::pi * (300 + 500 * static_cast<double>(n) / out.size()) / sampleRate;
        out[n] = static_cast<std::int16_t>(8000 * std::sin(phase) + noise(random));
    }
    return out;
}

// One second of a call through one codec: encode, jitter buffer, decode.
void codecCallSecond(benchmark::State& state, MediaFormat format, bool micChain)
{
    // Separate codec instances for the two ends, so encoder and decoder state are not shared.
    auto sender = createCodec(format);
    auto receiver = createCodec(format);
    VoicePlayout playout(*receiver);
    // Slices start at f * frame and must fit in the one-second input, so kFramesPerSecond * frame
    // may not exceed the sample rate.
    const std::size_t frame = sender->frameSamples();
    MicProcessor mic(sender->sampleRate(), frame);
    mic.configure({.echoCancel = micChain, .noiseSuppress = micChain, .autoGain = micChain});
    const auto input = talker(sender->sampleRate());
    std::vector<std::int16_t> captured(frame);
    std::vector<std::int16_t> played(frame);
    std::vector<std::uint8_t> payload(sender->maxPayloadBytes());
    std::uint32_t timestamp = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFramesPerSecond; ++f) {
            const auto slice = std::span(input).subspan(static_cast<std::size_t>(f) * frame, frame);
            std::copy(slice.begin(), slice.end(), captured.begin());
            // The previous frame's played audio is the far-end reference for the echo canceller;
            // on the first frame it is zeros.
            mic.process(captured, played);
            const CodecResult encoded = sender->encode(captured, payload);
            // Only the encoded.count bytes the codec wrote are handed on, stamped with the
            // millisecond timestamp.
            playout.receive(std::span(payload).first(encoded.count), timestamp);
            benchmark::DoNotOptimize(playout.pull(played));
            timestamp += Codec::kFrameMs;
        }
    }
    state.SetLabel(std::string(sender->name()) + (micChain ? "+aec+ns+agc" : ""));
}

// The microphone chain alone at 8 kHz in 160-sample (20 ms) frames, with the capture equal to the
// far-end signal, so the canceller faces a full-strength echo.
void micChainSecond(benchmark::State& state)
{
    constexpr std::size_t kFrame = 160;
    MicProcessor mic(8000, kFrame);
    const auto input = talker(8000);
    auto echo = input;
    std::vector<std::int16_t> captured(kFrame);
    for (auto _ : state) {
        // 8000 / 160 gives exactly 50 whole frames; a partial frame at the end would be skipped.
        for (std::size_t at = 0; at + kFrame <= input.size(); at += kFrame) {
            // process works on the capture in place, so it is refilled from the echo copy every
            // frame.
            std::copy_n(echo.begin() + static_cast<long>(at), kFrame, captured.begin());
            mic.process(captured, std::span(input).subspan(at, kFrame));
            benchmark::DoNotOptimize(captured.data());
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(codecCallSecond, opus, MediaFormat::Opus, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, g722, MediaFormat::G722, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, ulaw, MediaFormat::Ulaw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, alaw, MediaFormat::Alaw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, gsm, MediaFormat::Gsm, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, speex, MediaFormat::Speex, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(codecCallSecond, ulaw_with_mic_chain, MediaFormat::Ulaw, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(micChainSecond)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
