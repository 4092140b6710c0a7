// Two transports over real loopback UDP with seeded loss, duplication and reordering in front of
// each socket: every full frame arrives exactly once and in order, or the dialog times out.

#include "transport/ImpairedSender.h"
#include "transport/Transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include <poll.h>

namespace iax2 {
namespace {

using namespace std::chrono_literals;

// Each side sends this many numbered frames. The payload holds the index in two bytes, so it must
// stay below 65536.
constexpr int kFrames = 200;

// Records the index of each numbered frame in arrival order and remembers the dialog it came on.
// For the callee, that is how the test learns the dialog the transport opened for the caller.
// onUnsolicited hands back this same receiver as the listener.
struct Receiver final : DialogListener, UnsolicitedHandler
{
    void onFrame(Dialog& from, const InboundFrame& frame) override
    {
        dialog = &from;
        // The New command is an Iax frame and is not recorded, so order holds only the two-byte
        // Text frames.
        if (frame.type == FrameType::Text && frame.payload.size() == 2) {
            // Reassembles the big-endian index written by sendMore.
            order.push_back(frame.payload[0] << 8 | frame.payload[1]);
        }
    }
    void onTimeout(Dialog&) override { ++timeouts; }
    DialogListener* onUnsolicited(const PeerAddress&, const FullFrameView&) override
    {
        return this;
    }
    // A duplicate delivered to the listener pushes the size past kFrames, so complete() never
    // becomes true again and the test runs to its deadline.
    [[nodiscard]] bool complete() const { return order.size() == kFrames; }

    Dialog* dialog = nullptr;
    std::vector<int> order;
    int timeouts = 0;
};

struct LossySide
{
    // Members are built in declaration order, endpoint first, because impaired and transport are
    // constructed from it. Port 0 lets the system pick a free port.
    LossySide(const Clock& clock, const Impairment& impairment, const RetransmitPolicy& policy)
        : endpoint(std::move(UdpEndpoint::open({IpFamily::V4, 0, "127.0.0.1"}).value())),
          impaired(endpoint, impairment), loop(clock), transport(loop, endpoint, impaired, policy)
    {
    }
    [[nodiscard]] PeerAddress address() const
    {
        return *PeerAddress::fromLiteral("127.0.0.1", endpoint.localPort());
    }
    // Queues as many of the numbered frames as the window takes.
    void sendMore(Dialog* dialog)
    {
        // Does nothing while the dialog is still null, as on the callee side before the first
        // frame arrives. A send that is not Sent leaves next unchanged, so the same frame is tried
        // again on the next pass.
        while (dialog != nullptr && next < kFrames) {
            const std::uint8_t payload[] = {static_cast<std::uint8_t>(next >> 8),
                                            static_cast<std::uint8_t>(next)};
            if (dialog->send(FrameType::Text, 0, payload) != SendStatus::Sent) {
                return;
            }
            ++next;
        }
    }
    UdpEndpoint endpoint;
    ImpairedSender impaired;
    EventLoop loop;
    Transport transport;
    Receiver receiver;
    int next = 0;
};

// Returns 0, 1, …, count - 1, the only order a receiver may have recorded.
std::vector<int> inOrder(int count)
{
    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i) {
        expected[i] = i;
    }
    return expected;
}

TEST(Loss, EveryFrameArrivesOnceAndInOrderBothWays)
{
    // A fixed seed makes each side's impairments repeat from run to run, and the two sides use
    // different seeds.
    const Impairment impairment{.drop = 0.3, .duplicate = 0.3, .reorder = 0.3, .seed = 2026};
    // Retries start at 20 ms and are capped at 200 ms, with 12 allowed. The test needs no dialog
    // to time out even at 30 % loss.
    const RetransmitPolicy policy{
        .firstRetry = 20ms, .minRetry = 20ms, .maxRetry = 200ms, .maxRetries = 12};
    SteadyClock clock;
    LossySide a(clock, impairment, policy);
    LossySide b(clock, {.drop = 0.3, .duplicate = 0.3, .reorder = 0.3, .seed = 7}, policy);
    // The callee has no dialog until the caller's New arrives unsolicited.
    b.transport.setUnsolicitedHandler(&b.receiver);
    Dialog* caller = a.transport.openDialog(b.address(), a.receiver).value();
    ASSERT_EQ(caller->send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The callee's dialog is dereferenced only after b.receiver.complete(), which proves a frame
    // arrived and set it. Finished also requires that neither dialog has a deadline pending, or
    // else that any timeout has happened.
    const auto finished = [&] {
        return (a.receiver.complete() && b.receiver.complete() && !caller->nextDeadline() &&
                !b.receiver.dialog->nextDeadline()) ||
               a.receiver.timeouts + b.receiver.timeouts > 0;
    };
    // Each pass tops up both send windows, then lets each loop handle I/O and timers for up to 1
    // ms.
    while (!finished() && std::chrono::steady_clock::now() < deadline) {
        a.sendMore(caller);
        b.sendMore(b.receiver.dialog);
        a.loop.runOnce(1ms);
        b.loop.runOnce(1ms);
    }

    // Only the caller's impaired sender is reported and checked.
    const auto& counts = a.impaired.counts();
    std::printf("a: dropped %llu duplicated %llu reordered %llu, resent %llu, vnak %llu\n",
                static_cast<unsigned long long>(counts.dropped),
                static_cast<unsigned long long>(counts.duplicated),
                static_cast<unsigned long long>(counts.reordered),
                static_cast<unsigned long long>(caller->stats().retransmitted),
                static_cast<unsigned long long>(caller->stats().vnakSent));
    EXPECT_EQ(a.receiver.timeouts + b.receiver.timeouts, 0);
    EXPECT_EQ(b.receiver.order, inOrder(kFrames));
    EXPECT_EQ(a.receiver.order, inOrder(kFrames));
    // The impairments must really have fired, or the order checks would prove nothing.
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_GT(counts.duplicated, 0u);
    EXPECT_GT(counts.reordered, 0u);
    // The callee's duplicated frames reached the caller's dialog, which counted them and passed
    // none on, since its order holds exactly 200 entries.
    EXPECT_GT(caller->stats().duplicates, 0u);
}

// The peer vanishes: the frame is resent on the backoff schedule, then the dialog times out once.
TEST(Loss, VanishedPeerEndsTheDialogAfterTheRetryLimit)
{
    // A manual clock makes every retry due at an exact moment, independent of wall time.
    ManualClock clock;
    UdpEndpoint endpoint = std::move(UdpEndpoint::open({IpFamily::V4, 0, "127.0.0.1"}).value());
    // This socket is read only by drain and never answers, so nothing is ever acknowledged.
    UdpEndpoint silent = std::move(UdpEndpoint::open({IpFamily::V4, 0, "127.0.0.1"}).value());
    EventLoop loop(clock);
    Transport transport(loop, endpoint, endpoint); // default policy: 1 s doubling, 4 retries
    Receiver receiver;
    Dialog* dialog =
        transport.openDialog(*PeerAddress::fromLiteral("127.0.0.1", silent.localPort()), receiver)
            .value();
    ASSERT_EQ(dialog->send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);

    // Counts the datagrams that reached the silent socket, the first send included.
    int copies = 0;
    const auto drain = [&] {
        std::uint8_t buffer[kMaxDatagram];
        pollfd ready{silent.fd(), POLLIN, 0};
        // Waits up to 100 ms of real time for each datagram, because the kernel delivers them
        // asynchronously.
        while (::poll(&ready, 1, 100) == 1 && silent.receive(buffer)) {
            ++copies;
        }
    };
    // Resends at 1, 3, 7 and 15 s; the wait after that is capped at 10 s, so it ends at 25 s.
    const std::pair<Millis, int> schedule[] = {
        {999ms, 1}, {1ms, 2}, {2000ms, 3}, {4000ms, 4}, {8000ms, 5}, {9999ms, 5},
    };
    // Steps add up to 999, 1000, 3000, 7000, 15000 and 24999 ms. The original goes out before 999
    // ms, and the resends come at 1, 3, 7 and 15 s.
    for (const auto& [step, expected] : schedule) {
        clock.advance(step);
        // A zero wait runs only the timers already due.
        loop.runOnce(0ms);
        drain();
        EXPECT_EQ(copies, expected) << "after " << step.count();
        EXPECT_EQ(receiver.timeouts, 0);
    }
    // At 25 s the dialog gives up, reports one timeout and goes to TimedOut.
    clock.advance(1ms);
    loop.runOnce(0ms);
    EXPECT_EQ(receiver.timeouts, 1);
    EXPECT_EQ(dialog->state(), DialogState::TimedOut);
    // Once timed out, the dialog sends nothing more and times out no second time, however long the
    // clock runs.
    clock.advance(60s);
    loop.runOnce(0ms);
    drain();
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(receiver.timeouts, 1);
}

} // namespace
} // namespace iax2
