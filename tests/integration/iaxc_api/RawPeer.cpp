/*
 * Sends and receives single full IAX frames over a loopback UDP socket, and keeps the numbering of
 * one hand-played dialog on top of it. RawPeer encodes a header and payload into one datagram and
 * decodes whatever arrives, reporting nothing for a datagram that is not a full frame. RawDialog
 * stamps each frame with its own call number 2, the client's call number learned from the last
 * frame received, an outgoing sequence that rises by one and a timestamp that rises by 10. It
 * acknowledges each frame it reads unless told not to, and its ACKs do not advance the outgoing
 * sequence.
 */
#include "RawPeer.h"

#include <stdexcept>

#include <poll.h>

namespace iax2::testing {

// value() throws when the socket cannot be opened, which fails the test that needed it.
RawPeer::RawPeer()
    : m_endpoint(std::move(UdpEndpoint::open(LocalBind{IpFamily::V4, 0, "127.0.0.1"}).value()))
{
}

void RawPeer::send(const FullHeader& header, std::span<const std::uint8_t> payload,
                   const PeerAddress& to)
{
    std::array<std::uint8_t, kMaxDatagram> buffer{};
    const auto length = encodeFullFrame(header, payload, buffer);
    // An encoding failure or a failed send throws, which fails the test rather than letting it
    // wait for a reply that never comes.
    if (!length || !m_endpoint.sendTo(std::span(buffer.data(), *length), to)) {
        throw std::runtime_error("cannot send a frame");
    }
}

std::optional<ReceivedFrame> RawPeer::receive(Millis timeout)
{
    pollfd watch{m_endpoint.fd(), POLLIN, 0};
    // poll returns 0 on timeout and a negative value on error; both mean nothing was read.
    if (::poll(&watch, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kMaxDatagram> buffer{};
    const auto received = m_endpoint.receive(buffer);
    if (!received) {
        return std::nullopt;
    }
    // A datagram that does not decode is reported as nothing; RawDialog::expect simply loops and
    // receives again.
    const auto frame = decodeFullFrame(std::span(buffer.data(), received->length));
    if (!frame) {
        return std::nullopt;
    }
    // The payload is copied because it points into the local buffer.
    return ReceivedFrame{frame->header,
                         std::vector<std::uint8_t>(frame->payload.begin(), frame->payload.end()),
                         received->from};
}

// Fields not set here keep FullHeader's defaults, including the timestamp, which callers set
// themselves when needed.
FullHeader iaxHeader(IaxCommand command, std::uint16_t source, std::uint16_t destination,
                     std::uint8_t oseqno, std::uint8_t iseqno)
{
    FullHeader header;
    header.sourceCall = source;
    header.destinationCall = destination;
    header.oseqno = oseqno;
    header.iseqno = iseqno;
    header.type = FrameType::Iax;
    header.subclass = static_cast<std::uint8_t>(command);
    return header;
}

} // namespace iax2::testing

namespace iax2::testing {

void RawDialog::send(FrameType type, std::uint64_t subclass, std::span<const std::uint8_t> payload)
{
    // Ack is only a placeholder command; type and subclass are overwritten next. The
    // post-increment gives the first frame oseqno 0, the next 1, and iseqno tells the client how
    // many of its frames were taken.
    FullHeader header = iaxHeader(IaxCommand::Ack, m_localCall, m_clientCall, m_out++, m_in);
    header.type = type;
    header.subclass = subclass;
    // With m_clock starting at 10, the first frame carries 20, the next 30.
    header.timestamp = m_clock += 10;
    m_raw.send(header, payload, m_client);
}

void RawDialog::sendStateless(IaxCommand command, std::span<const std::uint8_t> payload)
{
    // Source call 1 with sequences 0 and 1, and neither counter nor clock is touched, so the
    // dialog's numbering carries on as if this frame was never sent.
    FullHeader header = iaxHeader(command, 1, m_clientCall, 0, 1);
    m_raw.send(header, payload, m_client);
}

std::optional<ReceivedFrame> RawDialog::expect(FrameType type, std::uint64_t subclass,
                                               Millis timeout, bool acknowledge)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        // At least 1 ms, because the cast truncates and a remaining fraction of a millisecond
        // would otherwise poll with zero.
        auto frame = m_raw.receive(std::max(left, Millis{1}));
        if (!frame) {
            continue;
        }
        // Taken from every frame, ACKs included, so later sends address the call number the client
        // chose.
        m_clientCall = frame->header.sourceCall;
        const bool ack = frame->header.type == FrameType::Iax &&
                         frame->header.subclass == static_cast<std::uint64_t>(IaxCommand::Ack);
        // ACKs are neither acknowledged nor returned.
        if (ack) {
            continue;
        }
        // Computed before acknowledgeFrame advances m_in; a resend carries an oseqno already
        // counted, so it is acknowledged again but never returned.
        const bool fresh = frame->header.oseqno == m_in;
        if (!acknowledge) {
            // Without acknowledging, the first non-ACK frame decides at once: a match is returned,
            // anything else ends the wait with nothing, and m_in stays as it was.
            return frame->header.type == type && frame->header.subclass == subclass
                       ? std::move(frame)
                       : std::nullopt;
        }
        acknowledgeFrame(*frame);
        if (fresh && frame->header.type == type && frame->header.subclass == subclass) {
            return frame;
        }
    }
    return std::nullopt;
}

void RawDialog::acknowledgeFrame(const ReceivedFrame& frame)
{
    // Only the expected next frame advances m_in: with m_in 0 a frame with oseqno 0 gets an ACK
    // carrying iseqno 1, and a resend of it gets iseqno 1 again.
    if (frame.header.oseqno == m_in) {
        ++m_in;
    }
    FullHeader header = iaxHeader(IaxCommand::Ack, m_localCall, m_clientCall, m_out, m_in);
    // The ACK echoes the acknowledged frame's timestamp and reuses m_out without raising it.
    header.timestamp = frame.header.timestamp;
    m_raw.send(header, {}, m_client);
}

} // namespace iax2::testing
