/*
 * Drives one Dialog through DialogFixture to check reliable delivery over full frames. Outgoing
 * frames get rising sequence numbers and strictly increasing timestamps, and they stay queued
 * until the peer's iseqno covers them. Until then they are resent on a doubling, capped wait, and
 * the dialog times out once the retry budget runs out. Incoming frames are acknowledged and
 * delivered only in order, and gaps are answered by rate-limited VNAKs. Voice switches between
 * full and mini frames by format and timestamp.
 */
#include "DialogFixture.h"

#include <chrono>

namespace iax2::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kHangup = static_cast<std::uint64_t>(IaxCommand::Hangup);
constexpr auto kUlaw = static_cast<std::uint64_t>(MediaFormat::Ulaw);
constexpr auto kOpus = static_cast<std::uint64_t>(MediaFormat::Opus);

using DialogTest = DialogFixture;

TEST_F(DialogTest, SendNumbersFramesAndStampsThemStrictlyIncreasing)
{
    ASSERT_EQ(dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New)),
              SendStatus::Sent);
    ASSERT_EQ(dialog.send(FrameType::Control, 3), SendStatus::Sent); // same millisecond
    m_clock.advance(40ms);
    ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    ASSERT_EQ(sent.size(), 3u);
    const FullHeader first = sent[0].full();
    EXPECT_EQ(first.sourceCall, kLocal);
    EXPECT_EQ(first.destinationCall, kRemote);
    EXPECT_FALSE(first.retransmission);
    EXPECT_EQ(first.oseqno, 0);
    EXPECT_EQ(sent[1].full().oseqno, 1);
    EXPECT_EQ(sent[2].full().oseqno, 2);
    // Timestamps count milliseconds from the call's start: 0 first, then 1 because a second frame
    // in the same millisecond must still be later, then 40 after the 40 ms step.
    EXPECT_EQ(first.timestamp, 0u);
    EXPECT_EQ(sent[1].full().timestamp, 1u);
    EXPECT_EQ(sent[2].full().timestamp, 40u);
}

TEST_F(DialogTest, InOrderFrameIsAcknowledgedAndDeliveredOnce)
{
    receive(FrameType::Control, 4, 0, 0, 1234);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].type, FrameType::Control);
    EXPECT_EQ(delivered[0].timestamp, 1234u);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].isIax(IaxCommand::Ack));
    const FullHeader ack = sent[0].full();
    EXPECT_EQ(ack.timestamp, 1234u); // echoes the frame it acknowledges
    // iseqno 1 tells the peer that the next frame expected from it is 1.
    EXPECT_EQ(ack.iseqno, 1);
    EXPECT_EQ(ack.oseqno, 0);

    // The same frame again (our ACK was lost): acknowledged again, not delivered again.
    receive(FrameType::Control, 4, 0, 0, 1234);
    EXPECT_EQ(delivered.size(), 1u);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].isIax(IaxCommand::Ack));
    EXPECT_EQ(dialog.stats().duplicates, 1u);

    // Acknowledgements do not advance our sequence numbers.
    ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    EXPECT_EQ(sent.back().full().oseqno, 0);
    EXPECT_EQ(sent.back().full().iseqno, 1);
}

TEST_F(DialogTest, GapIsAnsweredWithVnakAndNothingDeliveredUntilFilled)
{
    receive(FrameType::Text, 0, 1, 0); // frame 0 was lost
    receive(FrameType::Text, 0, 2, 0); // the same gap: no second VNAK yet
    EXPECT_TRUE(delivered.empty());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].isIax(IaxCommand::Vnak));
    // The VNAK's iseqno 0 names the first frame still missing.
    EXPECT_EQ(sent[0].full().iseqno, 0);
    m_clock.advance(m_policy.minRetry);
    receive(FrameType::Text, 0, 2, 0); // still missing a retry interval later: ask again
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].isIax(IaxCommand::Vnak));

    receive(FrameType::Text, 0, 0, 0);
    receive(FrameType::Text, 0, 1, 0);
    // Only frames 0 and 1 come through. The three early arrivals (1, then 2 twice) were counted as
    // out of order and dropped rather than held, so frame 2 must be sent again.
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(dialog.stats().outOfOrder, 3u);
}

TEST_F(DialogTest, SequenceNumbersWrapAt256)
{
    for (int i = 0; i < 300; ++i) {
        // The cast wraps sequence numbers from 255 back to 0, and the dialog must take 0 after 255
        // as the next frame, not as a duplicate.
        receive(FrameType::Text, 0, static_cast<std::uint8_t>(i), 0);
        dialog.onTimer(m_clock.now());
    }
    EXPECT_EQ(delivered.size(), 300u);
    EXPECT_EQ(dialog.stats().duplicates + dialog.stats().outOfOrder, 0u);
}

TEST_F(DialogTest, ResendsWithBackoffThenTimesOut)
{
    m_policy = RetransmitPolicy{.firstRetry = 100ms, .maxRetry = 300ms, .maxRetries = 3};
    ASSERT_EQ(dialog.send(FrameType::Iax, kHangup), SendStatus::Sent);
    EXPECT_EQ(lastDeadline, m_clock.now() + 100ms);
    receive(FrameType::Text, 0, 0, 0); // the peer talks but has not seen our frame

    // Resends at +100, +300 and +600 (the wait doubles, capped at 300); timeout at +900.
    const std::pair<Millis, std::size_t> schedule[] = {
        {99ms, 0}, {1ms, 1}, {199ms, 1}, {1ms, 2}, {299ms, 2}, {1ms, 3}, {299ms, 3},
    };
    const std::size_t before = sent.size();
    // Cumulative times are 99, 100, 299, 300, 599, 600 and 899 ms, one millisecond either side of
    // each resend.
    for (const auto& [step, resends] : schedule) {
        advance(step);
        EXPECT_EQ(sent.size() - before, resends) << step.count();
    }
    for (std::size_t i = before; i < sent.size(); ++i) {
        const FullHeader again = sent[i].full();
        EXPECT_TRUE(again.retransmission);
        EXPECT_EQ(again.oseqno, 0);
        EXPECT_EQ(again.iseqno, 1); // refreshed: we have seen the peer's frame by now
        EXPECT_EQ(again.timestamp, sent[0].full().timestamp);
    }
    EXPECT_EQ(timeouts, 0);
    advance(1ms);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(dialog.state(), DialogState::TimedOut);
    // After the timeout nothing is scheduled, sends are refused, and a later timer round raises no
    // second timeout.
    EXPECT_FALSE(dialog.nextDeadline());
    EXPECT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Closed);
    advance(10s);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(DialogTest, FrameWaitingBehindALostOneGetsItsOwnRetryBudget)
{
    m_policy = RetransmitPolicy{.firstRetry = 100ms, .maxRetry = 300ms, .maxRetries = 3};
    ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    m_clock.advance(150ms);
    ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    advance(650ms); // t=800: both resent three times, the first not yet out of retries
    // The ACK at t=800 removes the first frame. The second frame, whose resends came at 250, 450
    // and 750, becomes the head with its count of retries started over.
    receiveIax(IaxCommand::Ack, 0, 1);
    advance(250ms); // t=1050: where the second frame's own schedule would have ended
    EXPECT_EQ(timeouts, 0);
    advance(300ms); // the new head is resent every 300 ms: at 1050, 1350, 1650
    advance(300ms);
    EXPECT_EQ(timeouts, 0);
    // At t=1950, one capped 300 ms wait after the third resend, the budget is spent.
    advance(300ms);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(DialogTest, PeerIseqnoStopsResendsAndStaleValuesAreIgnored)
{
    m_policy.firstRetry = 100ms;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    }
    // iseqno 9 covers more frames than were ever sent, so it is ignored and all three stay queued,
    // as the three resends at 100 ms show.
    receiveIax(IaxCommand::Ack, 0, 9); // nine frames acknowledged, only three sent: bogus
    advance(100ms);
    EXPECT_EQ(dialog.stats().retransmitted, 3u);

    receiveIax(IaxCommand::Ack, 0, 2); // frames 0 and 1 arrived
    // Frames 0 and 1 are gone, so only frame 2 is resent, at 300 ms, because the wait has doubled
    // to 200 ms.
    advance(200ms);
    EXPECT_EQ(dialog.stats().retransmitted, 4u);
    EXPECT_EQ(sent.back().full().oseqno, 2);

    receive(FrameType::Text, 0, 0, 3); // implicit acknowledgement in an ordinary frame
    // With every frame covered, no deadline remains.
    EXPECT_FALSE(dialog.nextDeadline());
}

TEST_F(DialogTest, VnakResendsEverythingUnacknowledged)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    }
    sent.clear();
    receiveIax(IaxCommand::Vnak, 0, 1); // the peer has frame 0 only
    // Frames 1 and 2 are resent with the retransmission flag set; frame 0 is covered by the VNAK's
    // own iseqno.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].full().oseqno, 1);
    EXPECT_EQ(sent[1].full().oseqno, 2);
    EXPECT_TRUE(sent[0].full().retransmission);
    EXPECT_TRUE(delivered.empty());

    receiveIax(IaxCommand::Vnak, 0, 1); // a burst of VNAKs for one loss resends once
    EXPECT_EQ(sent.size(), 2u);
    m_clock.advance(m_policy.minRetry);
    receiveIax(IaxCommand::Vnak, 0, 1);
    // After minRetry the same VNAK resends both frames again.
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(DialogTest, PingAndLagrqAreAnsweredNotDelivered)
{
    const std::pair<IaxCommand, IaxCommand> cases[] = {
        {IaxCommand::Ping, IaxCommand::Pong},
        {IaxCommand::LagRq, IaxCommand::LagRp},
    };
    std::uint8_t seq = 0;
    for (const auto& [request, answer] : cases) {
        sent.clear();
        // Each request takes the next sequence number, so seq counts up across cases. The reply
        // holds the ACK first, then the answer echoing the request's timestamp.
        receiveIax(request, seq++, 0, 4321);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_TRUE(sent[0].isIax(IaxCommand::Ack));
        EXPECT_TRUE(sent[1].isIax(answer));
        EXPECT_EQ(sent[1].full().timestamp, 4321u);
    }
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(dialog.nextDeadline()); // the answers are reliable
}

TEST_F(DialogTest, PongGivesRoundTripThatSetsTheFirstRetry)
{
    m_clock.advance(1000ms);
    ASSERT_EQ(dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::Ping)),
              SendStatus::Sent);
    m_clock.advance(80ms);
    // The Pong echoes the Ping's timestamp, so the 80 ms between sending and receiving becomes the
    // round trip.
    receiveIax(IaxCommand::Pong, 0, 1, sent[0].full().timestamp);
    ASSERT_TRUE(dialog.roundTrip());
    EXPECT_EQ(*dialog.roundTrip(), 80ms);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    // The next frame's first retry comes after 160 ms, twice the measured 80 ms round trip.
    EXPECT_EQ(lastDeadline, m_clock.now() + 160ms);

    // An echo 5000 ms ahead of the call clock cannot answer anything sent, so the round trip keeps
    // its value.
    receiveIax(IaxCommand::LagRp, 1, 2, dialog.callTime() + 5000); // a bogus echo is ignored
    EXPECT_EQ(*dialog.roundTrip(), 80ms);
}

TEST_F(DialogTest, WindowFillsThenFreesOnAcknowledgement)
{
    const std::vector<std::uint8_t> huge(kMaxDatagram, 0);
    // A payload as large as a whole datagram leaves no room for the header, so the send is refused
    // and takes no window slot, as the full count of sends below shows.
    EXPECT_EQ(dialog.send(FrameType::Text, 0, huge), SendStatus::TooLarge);
    for (std::size_t i = 0; i < RetransmitQueue::kWindow; ++i) {
        ASSERT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
    }
    EXPECT_EQ(dialog.send(FrameType::Text, 0), SendStatus::WindowFull);
    // iseqno 1 acknowledges frame 0 and frees one slot.
    receiveIax(IaxCommand::Ack, 0, 1);
    EXPECT_EQ(dialog.send(FrameType::Text, 0), SendStatus::Sent);
}

TEST_F(DialogTest, InvalIsDeliveredWithoutAcknowledgement)
{
    receiveIax(IaxCommand::Inval, 0, 0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].subclass, static_cast<std::uint64_t>(IaxCommand::Inval));
    EXPECT_TRUE(sent.empty());
}

TEST_F(DialogTest, VoiceGoesFullOnFirstFrameFormatChangeAndWrap)
{
    const std::uint8_t payload[] = {1, 2, 3};
    struct Step
    {
        std::uint64_t format;
        std::uint32_t timestamp;
        bool full;
    };
    // Mini frames carry only the low 16 bits of the timestamp. A full frame therefore goes out on
    // the first voice frame, on each format change and whenever the upper bits change. 60 and
    // 65520 share block 0, 65540 starts block 1, 65560 stays in it, and 200000 lands in block 3.
    const Step steps[] = {
        {kUlaw, 20, true},    {kUlaw, 40, false},    {kOpus, 60, true},     {kOpus, 65520, false},
        {kOpus, 65540, true}, {kOpus, 65560, false}, {kOpus, 200000, true}, {kUlaw, 200020, true},
    };
    for (const Step& step : steps) {
        sent.clear();
        ASSERT_EQ(dialog.sendVoice(step.format, step.timestamp, payload), SendStatus::Sent);
        ASSERT_EQ(sent.size(), 1u);
        if (step.full) {
            const FullHeader header = sent[0].full();
            EXPECT_EQ(header.type, FrameType::Voice) << step.timestamp;
            EXPECT_EQ(header.subclass, step.format);
            EXPECT_EQ(header.timestamp, step.timestamp);
        } else {
            const auto mini = decodeMiniFrame(sent[0].bytes);
            ASSERT_TRUE(mini.ok()) << step.timestamp;
            EXPECT_EQ(mini->sourceCall, kLocal);
            // The mini frame holds the low 16 bits, so 65520 and 65560 appear as 65520 and 24.
            EXPECT_EQ(mini->timestamp, step.timestamp & 0xFFFF);
        }
    }
}

TEST_F(DialogTest, MiniFrameBeforeAnyFullVoiceAsksForIt)
{
    // With no full voice frame yet there is neither a format nor upper timestamp bits to rebuild
    // from, so the dialog asks for a resend instead of delivering.
    receiveMini(20);
    EXPECT_TRUE(delivered.empty());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].isIax(IaxCommand::Vnak));
}

TEST_F(DialogTest, MiniTimestampsAreRebuiltAcrossTheWrap)
{
    receive(FrameType::Voice, kUlaw, 0, 0, 65500);
    struct Case
    {
        std::uint16_t wire;
        std::uint32_t expected;
    };
    // Each wire value takes its upper bits from the last rebuilt timestamp. 4 after 65520 becomes
    // 65536 + 4, and 65530 right after the wrap goes back into block 0. 40000 after 65560 stays in
    // block 1 as 65536 + 40000, even though block 0 would be nearer.
    const Case cases[] = {
        {65520, 65520}, {4, 65540},      // wrapped
        {65530, 65530},                  // a late one from before the wrap
        {24, 65560},    {40000, 105536}, // a large forward step stays in this period
    };
    for (const Case& c : cases) {
        receiveMini(c.wire);
        ASSERT_FALSE(delivered.empty());
        EXPECT_TRUE(delivered.back().mini);
        // Mini frames take their format from the last full voice frame, here ulaw.
        EXPECT_EQ(delivered.back().subclass, kUlaw);
        EXPECT_EQ(delivered.back().timestamp, c.expected) << c.wire;
    }
}

} // namespace
} // namespace iax2::test
