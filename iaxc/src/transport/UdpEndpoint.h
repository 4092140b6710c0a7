#pragma once
// One non-blocking UDP socket for all calls and registrations. By default it is a dual-stack
// IPv6 socket that also reaches IPv4 peers; where IPv6 is unavailable it falls back to IPv4.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "transport/DatagramSender.h"
#include "transport/Expected.h"
#include "transport/PeerAddress.h"

namespace iax2 {

enum class IpFamily
{
    Any,
    V4,
    V6
};

struct LocalBind
{
    IpFamily family = IpFamily::Any;
    std::uint16_t port = 0; // 0 lets the system pick a free port
    std::string host;       // numeric address to bind to; empty binds every interface
};

struct SocketError
{
    int code = 0; // errno, or 0 for a bad bind address
    const char* step = "";
};

struct Received
{
    std::size_t length = 0;
    PeerAddress from;
    bool truncated = false; // larger than the caller's buffer
};

class UdpEndpoint final : public DatagramSender
{
public:
    [[nodiscard]] static Expected<UdpEndpoint, SocketError> open(const LocalBind& bind);

    UdpEndpoint(UdpEndpoint&& other) noexcept;
    UdpEndpoint& operator=(UdpEndpoint&& other) noexcept;
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;
    ~UdpEndpoint() override;

    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] std::uint16_t localPort() const { return m_localPort; }
    [[nodiscard]] bool dualStack() const { return m_dualStack; }

    [[nodiscard]] bool sendTo(std::span<const std::uint8_t> datagram,
                              const PeerAddress& peer) override;
    // Nothing when no datagram is waiting.
    [[nodiscard]] std::optional<Received> receive(std::span<std::uint8_t> buffer);

private:
    UdpEndpoint(int fd, std::uint16_t localPort, bool dualStack);

    int m_fd = -1;
    std::uint16_t m_localPort = 0;
    bool m_dualStack = false;
};

} // namespace iax2
