/*
 * Runs one reliable IAX dialog with a peer. Counted full frames are encoded into a pending window,
 * transmitted, and resent from onTimer with doubling intervals until the peer's iseqno
 * acknowledges them. Received full frames are acknowledged, put in order by sequence number and
 * delivered to the listener. Uncounted frames such as ACK and VNAK bypass the window. Voice goes
 * out as mini frames while its format and the high 16 timestamp bits stay the same, and the full
 * timestamp of inbound minis is rebuilt from the last full voice frame. The host supplies the
 * clock, the sender and the retry policy, and deadlineChanged tells it when onTimer is next
 * needed.
 */
#include "transport/Dialog.h"

#include <algorithm>

namespace iax2 {
namespace {

// Sent with the current oseqno without advancing it, never queued, never acknowledged.
bool isUncounted(const FullHeader& header)
{
    if (header.type != FrameType::Iax) {
        return false;
    }
    switch (static_cast<IaxCommand>(header.subclass)) {
    case IaxCommand::Ack:
    case IaxCommand::Inval:
    case IaxCommand::Vnak:
    case IaxCommand::TxCnt:
    case IaxCommand::TxAcc:
        return true;
    default:
        return false;
    }
}

bool isIax(const FullHeader& header, IaxCommand command)
{
    return header.type == FrameType::Iax && header.subclass == static_cast<std::uint64_t>(command);
}

// Mini timestamps carry the low 16 bits; a jump of more than this means the high part moved.
constexpr std::int64_t kWrapThreshold = 50'000;

} // namespace

Dialog::Dialog(DialogHost& host, DialogListener& listener, std::uint16_t localCall,
               const PeerAddress& peer)
    : m_host(host), m_listener(listener), m_localCall(localCall), m_peer(peer),
      m_start(host.clock().now())
{
}

std::uint32_t Dialog::callTime() const
{
    // Milliseconds since the dialog was created, cut to 32 bits; restart keeps this origin, so
    // timestamps keep rising across a restart.
    return static_cast<std::uint32_t>((m_host.clock().now() - m_start).count());
}

SendStatus Dialog::send(FrameType type, std::uint64_t subclass,
                        std::span<const std::uint8_t> payload)
{
    std::uint32_t stamp = callTime();
    // Full frame timestamps strictly increase: if two sends land on 500 ms, the second goes out
    // stamped 501. Only a frame that was sent advances m_lastStamp.
    if (m_lastStamp && stamp <= *m_lastStamp) {
        stamp = *m_lastStamp + 1;
    }
    const SendStatus status = sendStamped(type, subclass, stamp, payload);
    if (status == SendStatus::Sent) {
        m_lastStamp = stamp;
    }
    return status;
}

SendStatus Dialog::sendStamped(FrameType type, std::uint64_t subclass, std::uint32_t timestamp,
                               std::span<const std::uint8_t> payload)
{
    return queue(header(type, subclass, timestamp), payload);
}

SendStatus Dialog::sendVoice(std::uint64_t format, std::uint32_t timestamp,
                             std::span<const std::uint8_t> payload)
{
    // A full voice frame goes out when the format changes, including the first voice frame after
    // creation or restart, or when the high 16 bits change, as from 65535 to 65536. Otherwise a
    // mini frame carrying only the low 16 bits is enough.
    const bool needFull = m_txVoiceFormat != format || (timestamp >> 16) != (m_txVoiceStamp >> 16);
    if (needFull) {
        const SendStatus status = sendStamped(FrameType::Voice, format, timestamp, payload);
        if (status == SendStatus::Sent) {
            m_txVoiceFormat = format;
            m_txVoiceStamp = timestamp;
        }
        return status;
    }
    // Mini frames skip queue, so its state check is repeated here.
    if (m_state != DialogState::Open) {
        return SendStatus::Closed;
    }
    const auto length =
        encodeMiniFrame(m_localCall, static_cast<std::uint16_t>(timestamp), payload, m_scratch);
    if (!length) {
        return SendStatus::TooLarge;
    }
    transmit(std::span(m_scratch.data(), *length));
    return SendStatus::Sent;
}

FullHeader Dialog::header(FrameType type, std::uint64_t subclass, std::uint32_t timestamp) const
{
    FullHeader result;
    result.sourceCall = m_localCall;
    result.destinationCall = m_remoteCall;
    result.timestamp = timestamp;
    // Taking oseqno from the window's next slot means uncounted frames carry the current oseqno
    // without advancing it; only a commit in queue moves it on.
    result.oseqno = m_pending.next();
    result.iseqno = m_iseqno;
    result.type = type;
    result.subclass = subclass;
    return result;
}

SendStatus Dialog::queue(const FullHeader& frameHeader, std::span<const std::uint8_t> payload)
{
    if (m_state != DialogState::Open) {
        return SendStatus::Closed;
    }
    if (m_pending.full()) {
        return SendStatus::WindowFull;
    }
    // Encodes straight into the reserved window slot, so the stored bytes are exactly what gets
    // retransmitted.
    const auto length = encodeFullFrame(frameHeader, payload, m_pending.reserve());
    if (!length) {
        return SendStatus::TooLarge;
    }
    const Millis interval = firstRetry();
    const Millis due = m_host.clock().now() + interval;
    // Read before commit, because commit moves next() past this frame.
    const std::uint8_t oseqno = m_pending.next();
    m_pending.commit(*length, due, interval);
    transmit(m_pending.at(oseqno).frame());
    m_host.deadlineChanged(due);
    return SendStatus::Sent;
}

void Dialog::sendUnqueued(IaxCommand command, std::uint32_t timestamp)
{
    const FullHeader frameHeader =
        header(FrameType::Iax, static_cast<std::uint8_t>(command), timestamp);
    const auto length = encodeFullFrame(frameHeader, {}, m_scratch);
    if (length) {
        transmit(std::span(m_scratch.data(), *length));
    }
}

void Dialog::transmit(std::span<const std::uint8_t> datagram)
{
    if (!m_host.sender().sendTo(datagram, m_peer)) {
        ++m_stats.sendFailures; // the retransmission timer covers it
    }
}

Millis Dialog::firstRetry() const
{
    const RetransmitPolicy& policy = m_host.policy();
    if (!m_roundTrip) {
        return policy.firstRetry;
    }
    // Once measured, the retry starts at twice the round trip within minRetry..maxRetry, so an 80
    // ms round trip gives 160 ms if that lies in range.
    return std::clamp(2 * *m_roundTrip, policy.minRetry, policy.maxRetry);
}

void Dialog::receiveFull(const FullFrameView& frame)
{
    if (m_state != DialogState::Open) {
        return;
    }
    // The peer's iseqno acknowledges our frames even when it arrives on a duplicate or an
    // out-of-order frame, so it is applied first.
    acknowledge(frame.header.iseqno);
    if (isUncounted(frame.header)) {
        handleUncounted(frame);
        return;
    }
    // This is the distance in 8-bit sequence space. When 5 is expected, 5 gives 0 (in order), 3
    // gives 2 (an old frame), and 7 gives 254 (ahead of a gap).
    const auto behind = static_cast<std::uint8_t>(m_iseqno - frame.header.oseqno);
    if (behind == 0) {
        // Advanced before replying, so the ACK's iseqno already covers this frame.
        ++m_iseqno;
        reply(IaxCommand::Ack, frame.header.timestamp);
        handleInOrder(frame);
    } else if (behind < 128) {
        ++m_stats.duplicates; // already delivered: the peer missed our ACK
        reply(IaxCommand::Ack, frame.header.timestamp);
    } else {
        ++m_stats.outOfOrder; // something before it was lost
        requestResend(frame.header.timestamp);
    }
}

void Dialog::requestResend(std::uint32_t timestamp)
{
    // Every frame behind a gap would ask again, and each ask resends the whole window: one VNAK
    // per gap and retry interval keeps a lossy link from drowning in resends.
    const Millis now = m_host.clock().now();
    // Skips only when the last VNAK asked for the same iseqno less than minRetry ago; progress or
    // enough waiting lets another one go.
    if (m_vnakSent && m_vnakSent->iseqno == m_iseqno &&
        now - m_vnakSent->at < m_host.policy().minRetry) {
        return;
    }
    m_vnakSent = VnakSent{now, m_iseqno};
    ++m_stats.vnakSent;
    sendUnqueued(IaxCommand::Vnak, timestamp);
}

void Dialog::acknowledge(std::uint8_t iseqno)
{
    // The peer made progress: the frame now at the head gets its full retry budget, as the
    // retries it spent waiting behind a lost one say nothing about the peer being gone.
    if (m_pending.acknowledge(iseqno) > 0 && !m_pending.empty()) {
        m_pending.at(m_pending.oldest()).retries = 0;
    }
}

void Dialog::reply(IaxCommand command, std::uint32_t echoedTimestamp)
{
    // ACK is uncounted, so it goes out at once and is never retransmitted.
    if (command == IaxCommand::Ack) {
        sendUnqueued(command, echoedTimestamp);
        return;
    }
    // PONG and LAGRP are reliable but echo the request's timestamp.
    [[maybe_unused]] const SendStatus status =
        sendStamped(FrameType::Iax, static_cast<std::uint8_t>(command), echoedTimestamp, {});
}

void Dialog::handleUncounted(const FullFrameView& frame)
{
    if (isIax(frame.header, IaxCommand::Ack)) {
        return; // its iseqno did the work
    }
    if (isIax(frame.header, IaxCommand::Vnak)) {
        const Millis now = m_host.clock().now();
        // Pacing the other way too: a burst of VNAKs from the peer resends the window at most once
        // per minRetry.
        if (!m_vnakServed || now - *m_vnakServed >= m_host.policy().minRetry) {
            m_vnakServed = now;
            resendAll();
        }
        return;
    }
    // Other uncounted commands reach the listener without being acknowledged or ordered.
    deliver(InboundFrame{frame.header.type, frame.header.subclass, frame.header.timestamp,
                         frame.payload, false});
}

void Dialog::handleInOrder(const FullFrameView& frame)
{
    const FullHeader& in = frame.header;
    // PING and LAGRQ are answered here and never reach the listener.
    if (isIax(in, IaxCommand::Ping)) {
        reply(IaxCommand::Pong, in.timestamp);
        return;
    }
    if (isIax(in, IaxCommand::LagRq)) {
        reply(IaxCommand::LagRp, in.timestamp);
        return;
    }
    const bool echo = isIax(in, IaxCommand::Pong) || isIax(in, IaxCommand::LagRp);
    if (echo && in.timestamp <= callTime()) { // an echo from our future is not a measurement
        // A request sent at 1000 ms whose PONG arrives at 1120 ms gives 120 ms, and later first
        // retries become 240 ms within the policy bounds.
        m_roundTrip = Millis{callTime() - in.timestamp};
    }
    if (in.type == FrameType::Voice) {
        // Remembered so later mini frames get this format and a base to unwrap their timestamps
        // against.
        m_rxVoiceFormat = in.subclass;
        m_rxVoiceStamp = in.timestamp;
    }
    deliver(InboundFrame{in.type, in.subclass, in.timestamp, frame.payload, false});
}

void Dialog::receiveMini(const MiniFrameView& frame)
{
    if (m_state != DialogState::Open) {
        return;
    }
    if (!m_rxVoiceFormat) {
        // Without the full voice frame we do not know the format: ask for it again.
        requestResend(callTime());
        return;
    }
    m_rxVoiceStamp = unwrapMini(frame.timestamp);
    deliver(InboundFrame{FrameType::Voice, *m_rxVoiceFormat, m_rxVoiceStamp, frame.payload, true});
}

std::uint32_t Dialog::unwrapMini(std::uint16_t timestamp) const
{
    const std::int64_t last = m_rxVoiceStamp;
    // With last 0x1FFF0, mini 0x0005 first gives 0x10005, too far behind, so it becomes 0x20005.
    // With last 0x20005, a late 0xFFF0 gives 0x2FFF0, too far ahead, so it drops to 0x1FFF0.
    std::int64_t full = (last & 0xFFFF0000) | timestamp;
    if (full < last - kWrapThreshold) {
        full += 0x10000;
    } else if (full > last + kWrapThreshold && full >= 0x10000) {
        full -= 0x10000; // a late frame from before the wrap
    }
    return static_cast<std::uint32_t>(full);
}

void Dialog::deliver(const InboundFrame& frame)
{
    ++m_stats.delivered;
    m_listener.onFrame(*this, frame);
}

void Dialog::onTimer(Millis now)
{
    if (m_state != DialogState::Open) {
        return;
    }
    // The 8-bit seq wraps from 255 to 0 just as the window's sequence numbers do.
    for (std::uint8_t seq = m_pending.oldest(); seq != m_pending.next(); ++seq) {
        PendingFrame& frame = m_pending.at(seq);
        if (frame.due > now) {
            continue;
        }
        // Only the oldest frame can end the dialog: the peer drops everything behind a gap.
        if (seq == m_pending.oldest() && frame.retries >= m_host.policy().maxRetries) {
            timeOut();
            return;
        }
        // Frames behind the oldest are resent whatever their retry count.
        resend(frame, now);
    }
}

void Dialog::resend(PendingFrame& frame, Millis now)
{
    // Before going out again, the stored frame is marked as a retransmission carrying the current
    // iseqno; if that fails, nothing changes.
    if (markRetransmission(frame.frame(), m_iseqno) != Error::Ok) {
        return;
    }
    ++frame.retries;
    ++m_stats.retransmitted;
    transmit(frame.frame());
    // The interval doubles per retry up to maxRetry, for example 500, 1000, 2000 ms.
    frame.interval = std::min(2 * frame.interval, m_host.policy().maxRetry);
    frame.due = now + frame.interval;
    m_host.deadlineChanged(frame.due);
}

// Unlike resend, this counts no retries and moves no due times, so the timer schedule stays as it
// was.
void Dialog::resendAll()
{
    for (std::uint8_t seq = m_pending.oldest(); seq != m_pending.next(); ++seq) {
        PendingFrame& frame = m_pending.at(seq);
        if (markRetransmission(frame.frame(), m_iseqno) == Error::Ok) {
            ++m_stats.retransmitted;
            transmit(frame.frame());
        }
    }
}

void Dialog::timeOut()
{
    m_state = DialogState::TimedOut;
    // Empties the window but keeps the next sequence number, so nothing is retransmitted after the
    // timeout.
    m_pending.reset(m_pending.next());
    m_listener.onTimeout(*this);
}

std::optional<Millis> Dialog::nextDeadline() const
{
    if (m_state != DialogState::Open || m_pending.empty()) {
        return std::nullopt;
    }
    Millis earliest = m_pending.at(m_pending.oldest()).due;
    // Scans the whole window, because a later frame with a shorter interval can fall due before
    // the oldest one.
    for (std::uint8_t seq = m_pending.oldest(); seq != m_pending.next(); ++seq) {
        earliest = std::min(earliest, m_pending.at(seq).due);
    }
    return earliest;
}

void Dialog::close()
{
    // Pending frames stay in place but are never resent, since onTimer and every send path require
    // Open.
    m_state = DialogState::Closed;
}

void Dialog::restart()
{
    // Resets the remote call number, both sequence counters, both voice formats and VNAK pacing;
    // m_lastStamp and the measured round trip keep their values.
    m_state = DialogState::Open;
    m_remoteCall = 0;
    m_iseqno = 0;
    m_pending.reset(0);
    m_txVoiceFormat.reset();
    m_rxVoiceFormat.reset();
    m_vnakSent.reset();
    m_vnakServed.reset();
}

} // namespace iax2
