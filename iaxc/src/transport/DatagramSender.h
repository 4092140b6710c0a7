#pragma once
// Where the transport hands datagrams to go out: the UDP socket, or a test impairment in front of
// it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "transport/PeerAddress.h"

namespace iax2 {

// Largest datagram the transport builds or accepts (an Ethernet MTU).
inline constexpr std::size_t kMaxDatagram = 1500;

class DatagramSender
{
public:
    virtual ~DatagramSender() = default;
    // False when the datagram could not be handed to the network (the caller counts it; the
    // reliable layer will retransmit).
    [[nodiscard]] virtual bool sendTo(std::span<const std::uint8_t> datagram,
                                      const PeerAddress& peer) = 0;
};

} // namespace iax2
