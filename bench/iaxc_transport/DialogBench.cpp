// The steady path of two dialogs wired back to back in memory (no sockets): a reliable full
// frame delivered and acknowledged, and a voice mini frame delivered. Reports heap allocations
// per frame, which should be zero.

#include "transport/Dialog.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts every call of the global operator new in the process, including the benchmark library's
// own; relaxed ordering suffices for a plain count.
std::atomic<std::size_t> g_allocations{0};

} // namespace

// Replaces the global allocator so each allocation is counted; a zero-size request still gets a
// distinct block, and failure throws std::bad_alloc.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// The matching deletes use std::free because every block came from std::malloc.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace iax2 {
namespace {

// One side's host: its datagrams go straight into the other side's dialog.
class Wire final : public DialogHost, public DatagramSender, public DialogListener
{
public:
    explicit Wire(const Clock& clock) : m_clock(clock) {}
    Dialog* peer = nullptr;
    std::size_t delivered = 0;

    const Clock& clock() const override { return m_clock; }
    DatagramSender& sender() override { return *this; }
    const RetransmitPolicy& policy() const override { return m_policy; }
    void deadlineChanged(Millis) override {}
    // Decodes the datagram and feeds it to the peer dialog synchronously, so one send on a runs
    // b's receive and any reply back into a before the send returns.
    bool sendTo(std::span<const std::uint8_t> datagram, const PeerAddress&) override
    {
        const auto frame = decodeFrame(datagram);
        if (const auto* full = std::get_if<FullFrameView>(&*frame)) {
            peer->receiveFull(*full);
        } else if (const auto* mini = std::get_if<MiniFrameView>(&*frame)) {
            peer->receiveMini(*mini);
        }
        return true;
    }
    // Counts frames the dialog passed up to this listener.
    void onFrame(Dialog&, const InboundFrame&) override { ++delivered; }
    void onTimeout(Dialog&) override {}

private:
    const Clock& m_clock;
    RetransmitPolicy m_policy;
};

// Members are built in declaration order, so the clock and both wires exist before the dialogs
// that refer to them.
struct Pair
{
    ManualClock clock;
    Wire toB{clock};
    Wire toA{clock};
    PeerAddress address = *PeerAddress::fromLiteral("127.0.0.1", 4569);
    Dialog a{toB, toA, 1, address};
    Dialog b{toA, toB, 2, address};
    Pair()
    {
        // Each dialog is told the other's call number, 1 and 2.
        a.setRemoteCall(2);
        b.setRemoteCall(1);
        // Peers are set before any send, since sendTo dereferences them.
        toB.peer = &b;
        toA.peer = &a;
    }
};

void reportAllocations(benchmark::State& state, std::size_t before)
{
    // Allocations since the loop began, per iteration: zero allocations over any iteration count
    // gives 0.
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                           static_cast<double>(state.iterations()));
}

void BM_ReliableFrameDeliveredAndAcked(benchmark::State& state)
{
    Pair pair;
    const std::uint8_t payload[] = {'h', 'e', 'l', 'l', 'o'};
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        const SendStatus status = pair.a.send(FrameType::Text, 0, payload);
        benchmark::DoNotOptimize(status);
    }
    reportAllocations(state, before);
    // Each text frame sent by a must have been delivered through toB exactly once, and nothing
    // through toA.
    if (pair.toA.delivered != 0 ||
        pair.toB.delivered != static_cast<std::size_t>(state.iterations())) {
        state.SkipWithError("frames lost");
    }
}
BENCHMARK(BM_ReliableFrameDeliveredAndAcked);

void BM_VoiceMiniFrameDelivered(benchmark::State& state)
{
    Pair pair;
    // 160 zero bytes are 20 ms of 8 kHz mu-law, matching the 20 ms stamp step.
    const std::uint8_t voice[160] = {};
    const auto ulaw = static_cast<std::uint64_t>(MediaFormat::Ulaw);
    std::uint32_t stamp = 0;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        stamp += 20;
        const SendStatus status = pair.a.sendVoice(ulaw, stamp, voice);
        benchmark::DoNotOptimize(status);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_VoiceMiniFrameDelivered);

} // namespace
} // namespace iax2

BENCHMARK_MAIN();
