/*
 * Exercises Transport over real loopback UDP. Each of two Sides is a socket on an ephemeral port
 * with its own EventLoop and Transport, and a raw socket writes hand-built frames and reads the
 * replies. Frames for unknown calls go to the UnsolicitedHandler, which may hand back a listener
 * for a new dialog. Other strays are answered with INVAL, except INVAL and ACK themselves, and all
 * are counted in the transport's stats. Tests move forward only by pumping the loops.
 */
#include "transport/Transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <poll.h>

namespace iax2 {
namespace {

using namespace std::chrono_literals;

struct Collector final : DialogListener
{
    void onFrame(Dialog& dialog, const InboundFrame& frame) override
    {
        // Keeps the dialog of the latest frame, so a test can reach the dialog b created for an
        // incoming call.
        frames.push_back({frame.type, frame.subclass, frame.mini});
        last = &dialog;
    }
    void onTimeout(Dialog&) override { ++timeouts; }
    struct Seen
    {
        FrameType type;
        std::uint64_t subclass;
        bool mini;
    };
    std::vector<Seen> frames;
    Dialog* last = nullptr;
    int timeouts = 0;
};

struct Acceptor final : UnsolicitedHandler
{
    explicit Acceptor(DialogListener& target) : listener(target) {}
    // Every unsolicited frame is accepted with the same listener; offered counts how often the
    // transport asked.
    DialogListener* onUnsolicited(const PeerAddress&, const FullFrameView&) override
    {
        ++offered;
        return &listener;
    }
    DialogListener& listener;
    int offered = 0;
};

// One side: a socket on loopback, its loop and its transport.
struct Side
{
    explicit Side(const Clock& clock)
        : endpoint(std::move(UdpEndpoint::open({IpFamily::V4, 0, "127.0.0.1"}).value())),
          loop(clock), transport(loop, endpoint, endpoint)
    {
    }
    [[nodiscard]] PeerAddress address() const
    {
        return *PeerAddress::fromLiteral("127.0.0.1", endpoint.localPort());
    }
    UdpEndpoint endpoint;
    EventLoop loop;
    Transport transport;
};

// An IAX command from the raw peer's call `from` to a's call `to`.
FullHeader iaxFrame(IaxCommand command, std::uint16_t from, std::uint16_t to,
                    std::uint32_t timestamp = 0, std::uint8_t iseqno = 0)
{
    FullHeader header;
    header.sourceCall = from;
    header.destinationCall = to;
    header.timestamp = timestamp;
    header.iseqno = iseqno;
    header.type = FrameType::Iax;
    header.subclass = static_cast<std::uint8_t>(command);
    return header;
}

class TransportTest : public ::testing::Test
{
protected:
    // Runs both loops until the condition holds or five seconds pass.
    template <typename Condition> bool pumpUntil(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Both loops take turns in 5 ms rounds so each side can react to the other.
            a.loop.runOnce(5ms);
            b.loop.runOnce(5ms);
        }
        return done();
    }

    // A raw socket playing a peer that speaks only what the test writes.
    std::vector<std::uint8_t> rawExchange(const FullHeader& header)
    {
        std::vector<std::uint8_t> bytes(kMaxDatagram);
        for (int i = 0; i < 16 && raw.receive(bytes); ++i) {
            // drop what a's dialogs sent on their own, so the reply is what comes next
        }
        const auto length = encodeFullFrame(header, {}, bytes);
        EXPECT_TRUE(length.ok());
        EXPECT_TRUE(raw.sendTo(std::span(bytes.data(), *length), a.address()));
        // One round of a's loop, up to 2 s, handles the frame. The raw socket then waits up to 200
        // ms for a reply, and an empty vector means none came.
        a.loop.runOnce(2000ms);
        pollfd ready{raw.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 200) != 1) {
            return {};
        }
        std::vector<std::uint8_t> reply(kMaxDatagram);
        const auto got = raw.receive(reply);
        reply.resize(got ? got->length : 0);
        return reply;
    }

    SteadyClock clock;
    Side a{clock};
    Side b{clock};
    // The raw peer also binds an ephemeral loopback port, so its address differs from those of a
    // and b.
    UdpEndpoint raw = std::move(UdpEndpoint::open({IpFamily::V4, 0, "127.0.0.1"}).value());
    [[nodiscard]] PeerAddress rawAddress() const
    {
        return *PeerAddress::fromLiteral("127.0.0.1", raw.localPort());
    }
};

TEST_F(TransportTest, DialogsFindEachOtherAndDeliverBothWays)
{
    Collector atA;
    Collector atB;
    Acceptor acceptor(atB);
    b.transport.setUnsolicitedHandler(&acceptor);
    auto opened = a.transport.openDialog(b.address(), atA);
    ASSERT_TRUE(opened.ok());
    Dialog& caller = *opened.value();

    // b has no dialog for this NEW, so it goes to the acceptor, which gives b a dialog with atB as
    // its listener.
    ASSERT_EQ(caller.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return atB.frames.size() == 1; }));
    Dialog& callee = *atB.last;
    EXPECT_EQ(callee.remoteCall(), caller.localCall());

    ASSERT_EQ(callee.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::Accept)),
              SendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return atA.frames.size() == 1; }));
    // The Accept taught the caller the callee's call number.
    EXPECT_EQ(caller.remoteCall(), callee.localCall());

    const std::uint8_t voice[] = {0x55, 0x55};
    const auto ulaw = static_cast<std::uint64_t>(MediaFormat::Ulaw);
    ASSERT_EQ(caller.sendVoice(ulaw, 20, voice), SendStatus::Sent);
    ASSERT_EQ(caller.sendVoice(ulaw, 40, voice), SendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return atB.frames.size() == 3; }));
    // frames[0] is the NEW. The first voice frame goes out full, and the second, in the same
    // format and block, goes out as a mini frame.
    EXPECT_FALSE(atB.frames[1].mini);
    EXPECT_TRUE(atB.frames[2].mini);
    // Every reliable frame was acknowledged, so neither side has resends pending.
    ASSERT_TRUE(pumpUntil([&] { return !caller.nextDeadline() && !callee.nextDeadline(); }));
    EXPECT_EQ(acceptor.offered, 1);
    // Only the NEW was unsolicited, and no frame missed its dialog.
    EXPECT_EQ(a.transport.stats().unknownCall + b.transport.stats().unknownCall, 0u);
}

TEST_F(TransportTest, UnknownCallGetsInvalButInvalAndAckDoNot)
{
    FullHeader stray;
    stray.sourceCall = 44;
    stray.destinationCall = 1234; // no such call at a
    stray.timestamp = 777;
    stray.type = FrameType::Control;
    stray.subclass = 4;
    const auto reply = rawExchange(stray);
    const auto inval = decodeFullFrame(reply);
    ASSERT_TRUE(inval.ok());
    EXPECT_EQ(inval->header.subclass, static_cast<std::uint64_t>(IaxCommand::Inval));
    // The INVAL goes from the call the stray named back to the stray's source call and echoes the
    // stray's timestamp.
    EXPECT_EQ(inval->header.sourceCall, 1234);
    EXPECT_EQ(inval->header.destinationCall, 44);
    EXPECT_EQ(inval->header.timestamp, 777u);

    for (const IaxCommand silent : {IaxCommand::Inval, IaxCommand::Ack}) {
        // An INVAL or ACK for an unknown call draws no reply, so strays of these kinds are not
        // answered in turn.
        EXPECT_TRUE(rawExchange(iaxFrame(silent, 44, 1234)).empty());
    }
    EXPECT_EQ(a.transport.stats().invalSent, 1u);
    // All three strays count as unknown calls, but only the first drew an INVAL.
    EXPECT_EQ(a.transport.stats().unknownCall, 3u);
}

TEST_F(TransportTest, PokeIsAnsweredWithPongEchoingItsTimestamp)
{
    // A POKE needs no dialog: it is sent to call 0 and answered with a PONG to the poker's call,
    // echoing its timestamp.
    const auto pong = decodeFullFrame(rawExchange(iaxFrame(IaxCommand::Poke, 321, 0, 5555)));
    ASSERT_TRUE(pong.ok());
    EXPECT_EQ(pong->header.subclass, static_cast<std::uint64_t>(IaxCommand::Pong));
    EXPECT_EQ(pong->header.destinationCall, 321);
    EXPECT_EQ(pong->header.timestamp, 5555u);
}

TEST_F(TransportTest, FramesFromTheWrongPeerOrCallDoNotReachADialog)
{
    Collector listener;
    Dialog& dialog = *a.transport.openDialog(b.address(), listener).value();
    dialog.setRemoteCall(99);
    FullHeader header;
    header.destinationCall = dialog.localCall();
    header.sourceCall = 99; // right call numbers, but from raw's address, not b's
    header.type = FrameType::Text;
    // A dialog matches on its peer's address as well as on call numbers, so this frame counts as
    // for an unknown call and gets an INVAL.
    EXPECT_FALSE(rawExchange(header).empty()); // INVAL
    EXPECT_TRUE(listener.frames.empty());
}

TEST_F(TransportTest, RestartedDialogTalksToTheNewPeerCall)
{
    Collector listener;
    Dialog& dialog = *a.transport.openDialog(rawAddress(), listener).value();
    ASSERT_EQ(dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);
    // A stateless reply from call 1 asking us to start over; it is acknowledged.
    ASSERT_FALSE(rawExchange(iaxFrame(IaxCommand::CallToken, 1, dialog.localCall(), 0, 1)).empty());
    // The dialog took the source call of its first reply as its remote call.
    ASSERT_EQ(dialog.remoteCall(), 1);

    // restartDialog forgets the remote call and the queued NEW, and its outgoing sequence numbers
    // start again from 0.
    a.transport.restartDialog(dialog);
    EXPECT_EQ(dialog.remoteCall(), 0);
    EXPECT_FALSE(dialog.nextDeadline());
    ASSERT_EQ(dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);
    // The real call answers from its own number.
    const auto ack =
        decodeFullFrame(rawExchange(iaxFrame(IaxCommand::Accept, 77, dialog.localCall(), 0, 1)));
    ASSERT_TRUE(ack.ok());
    EXPECT_EQ(ack->header.subclass, static_cast<std::uint64_t>(IaxCommand::Ack));
    EXPECT_EQ(ack->header.destinationCall, 77);
    EXPECT_EQ(ack->header.oseqno, 1); // the new NEW was 0
    // The listener saw the CALLTOKEN and the ACCEPT.
    EXPECT_EQ(listener.frames.size(), 2u);
}

TEST_F(TransportTest, GarbageIsCountedAndIgnored)
{
    const std::uint8_t shortFrame[] = {0x80, 0x01, 0x00};
    ASSERT_TRUE(raw.sendTo(shortFrame, a.address()));
    const std::uint8_t meta[] = {0, 0, 0x01, 0, 0, 0, 0, 0};
    ASSERT_TRUE(raw.sendTo(meta, a.address()));
    const std::uint8_t mini[] = {0x00, 0x05, 0x00, 0x10, 0xFF};
    ASSERT_TRUE(raw.sendTo(mini, a.address()));
    const auto& stats = a.transport.stats();
    // stats is a reference, so the condition reads live counts; three received datagrams means all
    // three were handled.
    ASSERT_TRUE(pumpUntil([&] { return stats.received == 3; }));
    EXPECT_EQ(stats.malformed, 1u);
    EXPECT_EQ(stats.meta, 1u);
    EXPECT_EQ(stats.unknownCall, 1u);
    // Each datagram lands in one of the malformed, meta and unknown-call counts, and none of them
    // draws an INVAL.
    EXPECT_EQ(stats.invalSent, 0u);
}

TEST_F(TransportTest, ListenerMayCloseItsDialogFromACallback)
{
    struct Closer final : DialogListener
    {
        explicit Closer(Transport& owner) : transport(owner) {}
        void onFrame(Dialog& dialog, const InboundFrame&) override
        {
            // The dialog is closed while the transport is still delivering this frame to it.
            transport.closeDialog(dialog);
        }
        void onTimeout(Dialog&) override {}
        Transport& transport;
    } closer(b.transport);
    Acceptor acceptor(closer);
    b.transport.setUnsolicitedHandler(&acceptor);
    Collector atA;
    Dialog& caller = *a.transport.openDialog(b.address(), atA).value();
    ASSERT_EQ(caller.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);
    ASSERT_TRUE(pumpUntil([&] { return acceptor.offered == 1; }));
    // find(1) looks up call 1, the number the test expects b's dialog to have held; after the
    // close it is gone.
    EXPECT_EQ(b.transport.find(1), nullptr);
    // The ACK went out before the close, so the caller stops resending.
    EXPECT_TRUE(pumpUntil([&] { return !caller.nextDeadline(); }));
}

} // namespace
} // namespace iax2
