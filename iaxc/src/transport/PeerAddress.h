#pragma once
// An IPv4 or IPv6 UDP address. IPv4-mapped IPv6 addresses are stored as plain IPv4 so a peer
// compares equal whether it reached us through a dual-stack socket or an IPv4 one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace iax2 {

class PeerAddress
{
public:
    PeerAddress() = default;

    [[nodiscard]] static std::optional<PeerAddress> fromSockaddr(const sockaddr* address,
                                                                 socklen_t length);
    // A numeric IPv4 or IPv6 literal (no brackets) and a port.
    [[nodiscard]] static std::optional<PeerAddress> fromLiteral(std::string_view ip,
                                                                std::uint16_t port);

    [[nodiscard]] const sockaddr* data() const;
    [[nodiscard]] socklen_t size() const { return m_size; }
    [[nodiscard]] int family() const { return m_storage.ss_family; }
    [[nodiscard]] bool valid() const { return m_size != 0; }
    [[nodiscard]] std::uint16_t port() const;
    [[nodiscard]] bool isLoopback() const;
    // The same address as an IPv4-mapped IPv6 one, for sending through a dual-stack socket.
    [[nodiscard]] PeerAddress mappedToV6() const;
    // "1.2.3.4:4569" or "[::1]:4569".
    [[nodiscard]] std::string toString() const;
    [[nodiscard]] std::size_t hash() const;

    friend bool operator==(const PeerAddress& a, const PeerAddress& b);

private:
    sockaddr_storage m_storage{};
    socklen_t m_size = 0;
};

struct PeerAddressHash
{
    std::size_t operator()(const PeerAddress& address) const { return address.hash(); }
};

} // namespace iax2
