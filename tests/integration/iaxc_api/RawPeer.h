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
