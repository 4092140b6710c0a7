// Encode + decode cost of the two frames a call sends most: a voice mini frame and a NEW.

#include "SampleFrames.h"

#include "protocol/FrameCodec.h"
#include "protocol/IeList.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

namespace {

using namespace iax2;

constexpr std::size_t kUlaw20ms = 160; // 20 ms of 8 kHz G.711

void voiceMiniFrame(benchmark::State& state)
{
    std::array<std::uint8_t, kUlaw20ms> samples{};
    samples.fill(0xD5);
    std::array<std::uint8_t, 256> datagram{};
    std::uint16_t timestamp = 0;
    for (auto _ : state) {
        const auto size = encodeMiniFrame(0x0123, timestamp, samples, datagram);
        const auto frame = decodeFrame(std::span(datagram).first(*size));
        benchmark::DoNotOptimize(frame);
        timestamp = static_cast<std::uint16_t>(timestamp + 20);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(voiceMiniFrame);

// NEW with VERSION, numbers, names, username, FORMAT/FORMAT2, CAPABILITY/CAPABILITY2 and an
// empty CALLTOKEN; the decode side reads the fields a receiver looks at.
void newFullFrame(benchmark::State& state)
{
    std::array<std::uint8_t, 512> datagram{};
    for (auto _ : state) {
        const std::size_t size = test::encodeSampleNew(datagram);
        const auto frame = decodeFullFrame(std::span(datagram).first(size));
        const auto ies = IeList::parse(frame->payload);
        benchmark::DoNotOptimize(ies->u16(IeId::Version));
        benchmark::DoNotOptimize(ies->string(IeId::CalledNumber));
        benchmark::DoNotOptimize(ies->string(IeId::CallingName));
        benchmark::DoNotOptimize(ies->format());
        benchmark::DoNotOptimize(ies->capability());
        benchmark::DoNotOptimize(ies->raw(IeId::CallToken));
        if (size == 0 || !frame || !ies) {
            state.SkipWithError("NEW did not round-trip");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(newFullFrame);

} // namespace

BENCHMARK_MAIN();
