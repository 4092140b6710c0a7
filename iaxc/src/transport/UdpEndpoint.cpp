/*
 * Opens and owns the one UDP socket. open chooses a family from LocalBind and opens a
 * non-blocking, close-on-exec socket. It retries with IPv4 when a wildcard dual-stack IPv6 socket
 * cannot be made, then reads back the bound port, so port 0 reports the system's choice. FdGuard
 * closes the descriptor on every early return until release hands it on. In dual-stack mode sendTo
 * maps IPv4 peers to their IPv6 form, and receive reports oversized datagrams as truncated.
 */
#include "transport/UdpEndpoint.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <netinet/in.h>
#include <unistd.h>

namespace iax2 {
namespace {

// Closes the descriptor when it leaves scope unless release took it; a negative value means there
// is nothing to close.
struct FdGuard
{
    int fd;
    ~FdGuard()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int release() { return std::exchange(fd, -1); }
};

std::optional<PeerAddress> bindAddress(const LocalBind& bind, int family)
{
    if (!bind.host.empty()) {
        return PeerAddress::fromLiteral(bind.host, bind.port);
    }
    // An empty host binds the wildcard address of the socket's own family.
    return PeerAddress::fromLiteral(family == AF_INET6 ? "::" : "0.0.0.0", bind.port);
}

Expected<std::uint16_t, SocketError> boundPort(int fd)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return SocketError{errno, "getsockname"};
    }
    const auto address = PeerAddress::fromSockaddr(reinterpret_cast<sockaddr*>(&local), length);
    // An address that cannot be parsed reports port 0 rather than an error.
    return address ? address->port() : std::uint16_t{0};
}

Expected<int, SocketError> openSocket(const LocalBind& bind, int family)
{
    const auto address = bindAddress(bind, family);
    // A host of the wrong family, such as an IPv6 literal on an IPv4 socket, fails with code 0
    // before any socket exists.
    if (!address || address->family() != family) {
        return SocketError{0, "bind address"};
    }
    FdGuard guard{::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (guard.fd < 0) {
        return SocketError{errno, "socket"};
    }
    if (family == AF_INET6) {
        // Only V6 sets IPV6_V6ONLY; with Any it is cleared, so IPv4 peers reach the same socket.
        const int v6Only = bind.family == IpFamily::V6 ? 1 : 0;
        if (setsockopt(guard.fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only) != 0) {
            return SocketError{errno, "setsockopt"};
        }
    }
    if (::bind(guard.fd, address->data(), address->size()) != 0) {
        return SocketError{errno, "bind"};
    }
    return guard.release();
}

int familyFor(const LocalBind& bind)
{
    if (bind.family == IpFamily::V4) {
        return AF_INET;
    }
    if (bind.family == IpFamily::V6) {
        return AF_INET6;
    }
    // A numeric IPv4 bind address needs an IPv4 socket even when any family is allowed.
    const auto literal = bind.host.empty() ? std::nullopt : PeerAddress::fromLiteral(bind.host, 0);
    return literal && literal->family() == AF_INET ? AF_INET : AF_INET6;
}

} // namespace

Expected<UdpEndpoint, SocketError> UdpEndpoint::open(const LocalBind& bind)
{
    int family = familyFor(bind);
    auto fd = openSocket(bind, family);
    // The IPv4 retry happens only for Any with an empty host; a failure to bind an explicit host
    // is reported.
    if (!fd && bind.family == IpFamily::Any && family == AF_INET6 && bind.host.empty()) {
        family = AF_INET; // no IPv6 on this host
        fd = openSocket(bind, family);
    }
    if (!fd) {
        return fd.error();
    }
    FdGuard guard{fd.value()};
    const auto port = boundPort(guard.fd);
    if (!port) {
        return port.error();
    }
    // dualStack holds only for an IPv6 socket opened with Any, which is the case in which sendTo
    // must map IPv4 peers.
    const bool dualStack = family == AF_INET6 && bind.family == IpFamily::Any;
    return UdpEndpoint(guard.release(), port.value(), dualStack);
}

UdpEndpoint::UdpEndpoint(int fd, std::uint16_t localPort, bool dualStack)
    : m_fd(fd), m_localPort(localPort), m_dualStack(dualStack)
{
}

UdpEndpoint::UdpEndpoint(UdpEndpoint&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_localPort(other.m_localPort),
      m_dualStack(other.m_dualStack)
{
}

UdpEndpoint& UdpEndpoint::operator=(UdpEndpoint&& other) noexcept
{
    if (this != &other) {
        // The guard closes the descriptor this object held, after it has taken over the other's.
        FdGuard old{m_fd};
        m_fd = std::exchange(other.m_fd, -1);
        m_localPort = other.m_localPort;
        m_dualStack = other.m_dualStack;
    }
    return *this;
}

UdpEndpoint::~UdpEndpoint()
{
    // A moved-from endpoint holds -1, so its destructor closes nothing.
    FdGuard closer{m_fd};
}

bool UdpEndpoint::sendTo(std::span<const std::uint8_t> datagram, const PeerAddress& peer)
{
    const PeerAddress target = m_dualStack ? peer.mappedToV6() : peer;
    // At most two attempts; an error other than EINTR returns false at once, and false also comes
    // back when both attempts fall short.
    for (int attempt = 0; attempt < 2; ++attempt) { // retry once if a signal interrupted us
        const auto sent = ::sendto(m_fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                   target.data(), target.size());
        if (sent == static_cast<ssize_t>(datagram.size())) {
            return true;
        }
        if (sent < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

std::optional<Received> UdpEndpoint::receive(std::span<std::uint8_t> buffer)
{
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    // With MSG_TRUNC the return value is the datagram's real length, so truncation shows as a
    // value above the buffer size. Example: a 2000-byte datagram into 1500 bytes gives length 1500
    // with truncated set.
    const auto length = ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0) {
        // On this non-blocking socket an empty queue also lands here, so it is reported the same
        // as an error.
        return std::nullopt;
    }
    Received result;
    result.truncated = static_cast<std::size_t>(length) > buffer.size();
    result.length = result.truncated ? buffer.size() : static_cast<std::size_t>(length);
    const auto address = PeerAddress::fromSockaddr(reinterpret_cast<sockaddr*>(&from), fromLength);
    if (address) {
        result.from = *address;
    }
    return result;
}

} // namespace iax2
