#include "RawPeer.h"

#include <stdexcept>

#include <poll.h>

namespace iax2::testing {
namespace {

UdpEndpoint openLoopback()
{
    auto endpoint = UdpEndpoint::open(LocalBind{IpFamily::V4, 0, "127.0.0.1"});
    if (!endpoint) {
        throw std::runtime_error("cannot open a loopback socket");
    }
    return std::move(endpoint.value());
}

} // namespace

RawPeer::RawPeer() : m_endpoint(openLoopback()) {}

void RawPeer::send(const FullHeader& header, std::span<const std::uint8_t> payload,
                   const PeerAddress& to)
{
    std::array<std::uint8_t, kMaxDatagram> buffer{};
    const auto length = encodeFullFrame(header, payload, buffer);
    if (!length || !m_endpoint.sendTo(std::span(buffer.data(), *length), to)) {
        throw std::runtime_error("cannot send a frame");
    }
}

std::optional<ReceivedFrame> RawPeer::receive(Millis timeout)
{
    pollfd watch{m_endpoint.fd(), POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(timeout.count())) <= 0) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kMaxDatagram> buffer{};
    const auto received = m_endpoint.receive(buffer);
    if (!received) {
        return std::nullopt;
    }
    const auto frame = decodeFullFrame(std::span(buffer.data(), received->length));
    if (!frame) {
        return std::nullopt;
    }
    return ReceivedFrame{frame->header,
                         std::vector<std::uint8_t>(frame->payload.begin(), frame->payload.end()),
                         received->from};
}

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
