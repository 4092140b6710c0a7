/*
 * Builds replies that belong to no dialog and the values REGACK reports. sendStateless derives the
 * reply header from the request, lets the caller write IEs just after the header, and sends once.
 * apparentAddressOf copies the raw socket address into an ApparentAddress. currentUtc clamps the
 * UTC clock into the fields DateTime carries.
 */
#include "testpeer/FrameOut.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include <netinet/in.h>

namespace iax2::testpeer {
namespace {

// Replies that belong to no call come from call number 1, as servers send them.
constexpr std::uint16_t kStatelessCall = 1;

} // namespace

void sendStateless(DatagramSender& out, const PeerAddress& to, const FullHeader& request,
                   IaxCommand command, const IeFill& fill)
{
    FullHeader reply;
    reply.sourceCall = kStatelessCall;
    // The reply goes back to the caller's own call number, and its timestamp echoes the request's.
    reply.destinationCall = request.sourceCall;
    reply.timestamp = request.timestamp;
    reply.oseqno = request.iseqno;
    // Sequence numbers cross: we send at the request's iseqno and acknowledge its oseqno. A
    // request with oseqno 0 and iseqno 0 gets oseqno 0 and iseqno 1; the cast wraps 255 to 0.
    reply.iseqno = static_cast<std::uint8_t>(request.oseqno + 1);
    reply.type = FrameType::Iax;
    reply.subclass = static_cast<std::uint64_t>(command);
    std::array<std::uint8_t, kMaxDatagram> datagram{};
    // IEs go straight into the datagram after the header space, so nothing is copied before
    // sending.
    IeWriter writer{std::span<std::uint8_t>(datagram).subspan(kFullHeaderSize)};
    if (fill) {
        fill(writer);
    }
    // If the IEs overflow or the header fails to encode, no reply is sent.
    if (writer.error() != Error::Ok || !encodeFullHeader(reply, datagram)) {
        return;
    }
    // Nothing to retry: the client asks again when the reply is lost.
    [[maybe_unused]] const bool sent =
        out.sendTo(std::span(datagram.data(), kFullHeaderSize + writer.size()), to);
}

ApparentAddress apparentAddressOf(const PeerAddress& peer)
{
    ApparentAddress address;
    address.port = peer.port();
    if (peer.family() == AF_INET6) {
        sockaddr_in6 v6{};
        // The socket address is copied into a typed struct instead of casting data(), so no
        // alignment of the peer's storage is assumed.
        std::memcpy(&v6, peer.data(), sizeof v6);
        address.family = ApparentAddress::Family::V6;
        std::memcpy(address.address.data(), &v6.sin6_addr, 16);
    } else {
        // Every family other than AF_INET6 is read as IPv4, and address.family keeps its default.
        sockaddr_in v4{};
        std::memcpy(&v4, peer.data(), sizeof v4);
        std::memcpy(address.address.data(), &v4.sin_addr, 4);
    }
    return address;
}

DateTime currentUtc()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    DateTime value;
    // A clock before 2000 reports 2000, and a leap second 60 reports 59.
    value.year = static_cast<unsigned>(std::max(utc.tm_year + 1900, 2000));
    value.month = static_cast<unsigned>(utc.tm_mon + 1);
    value.day = static_cast<unsigned>(utc.tm_mday);
    value.hour = static_cast<unsigned>(utc.tm_hour);
    value.minute = static_cast<unsigned>(utc.tm_min);
    value.second = static_cast<unsigned>(std::min(utc.tm_sec, 59));
    return value;
}

} // namespace iax2::testpeer
