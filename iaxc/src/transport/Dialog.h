#pragma once
// One call or registration as the peer sees it: call numbers, sequence numbers, the call clock
// and the reliable delivery of full frames. Every counted full frame we receive is acknowledged,
// delivered once and in order; duplicates are acknowledged again and dropped; a gap is answered
// with VNAK. PING and LAGRQ are answered here and never reach the listener.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/FrameCodec.h"
#include "transport/DialogHost.h"
#include "transport/DialogListener.h"
#include "transport/PeerAddress.h"
#include "transport/RetransmitQueue.h"

namespace iax2 {

enum class SendStatus
{
    Sent,
    WindowFull, // too many frames unacknowledged; try again after the peer catches up
    TooLarge,   // does not fit in one datagram
    Closed,     // the dialog timed out or was closed
};

enum class DialogState
{
    Open,
    TimedOut,
    Closed
};

struct DialogStats
{
    std::uint64_t delivered = 0;
    std::uint64_t duplicates = 0;
    std::uint64_t outOfOrder = 0;
    std::uint64_t retransmitted = 0;
    std::uint64_t vnakSent = 0;
    std::uint64_t sendFailures = 0;
};

class Dialog
{
public:
    Dialog(DialogHost& host, DialogListener& listener, std::uint16_t localCall,
           const PeerAddress& peer);

    [[nodiscard]] std::uint16_t localCall() const { return m_localCall; }
    [[nodiscard]] std::uint16_t remoteCall() const { return m_remoteCall; }
    void setRemoteCall(std::uint16_t remoteCall) { m_remoteCall = remoteCall; }
    [[nodiscard]] const PeerAddress& peer() const { return m_peer; }
    [[nodiscard]] DialogState state() const { return m_state; }
    [[nodiscard]] const DialogStats& stats() const { return m_stats; }
    // Round trip from the last PONG or LAGRP, if any.
    [[nodiscard]] std::optional<Millis> roundTrip() const { return m_roundTrip; }
    // Milliseconds since the dialog started.
    [[nodiscard]] std::uint32_t callTime() const;

    // A reliable full frame stamped with the call clock (strictly increasing).
    [[nodiscard]] SendStatus send(FrameType type, std::uint64_t subclass,
                                  std::span<const std::uint8_t> payload = {});
    // A reliable full frame with a timestamp chosen by the caller (media, DTMF).
    [[nodiscard]] SendStatus sendStamped(FrameType type, std::uint64_t subclass,
                                         std::uint32_t timestamp,
                                         std::span<const std::uint8_t> payload);
    // Voice: a mini frame, or a full one for the first frame, a format change or when the
    // 16-bit mini timestamp wraps.
    [[nodiscard]] SendStatus sendVoice(std::uint64_t format, std::uint32_t timestamp,
                                       std::span<const std::uint8_t> payload);

    void receiveFull(const FullFrameView& frame);
    void receiveMini(const MiniFrameView& frame);
    void onTimer(Millis now);
    [[nodiscard]] std::optional<Millis> nextDeadline() const;
    void close();
    // Back to a fresh dialog on the same call number and clock: sequence numbers from 0, peer
    // call number forgotten, nothing queued. For starting over after the peer's stateless reply
    // (a call token request), which answers from a call number that is not a real call.
    void restart();

private:
    [[nodiscard]] SendStatus queue(const FullHeader& header, std::span<const std::uint8_t> payload);
    [[nodiscard]] FullHeader header(FrameType type, std::uint64_t subclass,
                                    std::uint32_t timestamp) const;
    void sendUnqueued(IaxCommand command, std::uint32_t timestamp);
    void transmit(std::span<const std::uint8_t> datagram);
    void resend(PendingFrame& frame, Millis now);
    void resendAll();
    void timeOut();
    void handleUncounted(const FullFrameView& frame);
    void handleInOrder(const FullFrameView& frame);
    void acknowledge(std::uint8_t iseqno);
    void reply(IaxCommand command, std::uint32_t echoedTimestamp);
    void requestResend(std::uint32_t timestamp);
    void deliver(const InboundFrame& frame);
    [[nodiscard]] Millis firstRetry() const;
    [[nodiscard]] std::uint32_t unwrapMini(std::uint16_t timestamp) const;

    DialogHost& m_host;
    DialogListener& m_listener;
    std::uint16_t m_localCall;
    std::uint16_t m_remoteCall = 0;
    PeerAddress m_peer;
    DialogState m_state = DialogState::Open;
    Millis m_start;
    std::uint8_t m_iseqno = 0; // next oseqno expected from the peer
    RetransmitQueue m_pending; // its next() is our next oseqno
    std::optional<std::uint32_t> m_lastStamp;
    std::optional<std::uint64_t> m_txVoiceFormat;
    std::uint32_t m_txVoiceStamp = 0;
    std::optional<std::uint64_t> m_rxVoiceFormat;
    std::uint32_t m_rxVoiceStamp = 0;
    std::optional<Millis> m_roundTrip;
    struct VnakSent
    {
        Millis at;
        std::uint8_t iseqno;
    };
    std::optional<VnakSent> m_vnakSent;
    std::optional<Millis> m_vnakServed;
    DialogStats m_stats;
    std::array<std::uint8_t, kMaxDatagram> m_scratch{};
};

} // namespace iax2
