#pragma once
// A bare socket that speaks single frames by hand, for what the test PBX would never do:
// calls from strangers, servers that offer only plaintext.

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/FrameCodec.h"
#include "protocol/IeWriter.h"
#include "session/IaxFrames.h"
#include "transport/UdpEndpoint.h"

namespace iax2::testing {

struct ReceivedFrame
{
    FullHeader header;
    std::vector<std::uint8_t> payload;
    PeerAddress from;
};

class RawPeer
{
public:
    RawPeer();
    void send(const FullHeader& header, std::span<const std::uint8_t> payload,
              const PeerAddress& to);
    // The next full frame within the timeout.
    [[nodiscard]] std::optional<ReceivedFrame> receive(Millis timeout);
    [[nodiscard]] std::uint16_t port() const { return m_endpoint.localPort(); }

private:
    UdpEndpoint m_endpoint;
};

[[nodiscard]] FullHeader iaxHeader(IaxCommand command, std::uint16_t source,
                                   std::uint16_t destination, std::uint8_t oseqno,
                                   std::uint8_t iseqno);

} // namespace iax2::testing

namespace iax2::testing {

// One dialog played by hand on a RawPeer: keeps sequence numbers, acknowledges what the client
// sends, and skips the client's ACKs and resends while waiting for a frame.
class RawDialog
{
public:
    RawDialog(RawPeer& raw, PeerAddress client) : m_raw(raw), m_client(client) {}

    void send(FrameType type, std::uint64_t subclass, std::span<const std::uint8_t> payload = {});
    // A reply from call number 1 that opens nothing, as servers send a call token.
    void sendStateless(IaxCommand command, std::span<const std::uint8_t> payload);
    // acknowledge=false leaves the frame unanswered, as a server does before the call token.
    [[nodiscard]] std::optional<ReceivedFrame> expect(FrameType type, std::uint64_t subclass,
                                                      Millis timeout, bool acknowledge = true);
    [[nodiscard]] std::optional<ReceivedFrame> expectIax(IaxCommand command, Millis timeout,
                                                         bool acknowledge = true)
    {
        return expect(FrameType::Iax, static_cast<std::uint8_t>(command), timeout, acknowledge);
    }
    // Forgets the client's sequence numbers, as it starts over after a call token.
    void restart() { m_in = 0; }

private:
    void acknowledgeFrame(const ReceivedFrame& frame);

    RawPeer& m_raw;
    PeerAddress m_client;
    std::uint16_t m_localCall = 2;
    std::uint16_t m_clientCall = 0;
    std::uint8_t m_out = 0;
    std::uint8_t m_in = 0;
    std::uint32_t m_clock = 10;
};

} // namespace iax2::testing
