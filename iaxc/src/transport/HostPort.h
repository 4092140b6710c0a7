#pragma once
// "host", "host:port", "[v6]:port" and bare IPv6 literals, and their resolution to addresses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ProtocolConstants.h"
#include "transport/Expected.h"
#include "transport/PeerAddress.h"

namespace iax2 {

enum class AddressError
{
    Empty,         // no host given
    BadPort,       // port missing after ':', not a number, 0 or above 65535
    BadBrackets,   // "[" without "]", or text after "]" that is not ":port"
    ResolveFailed, // the name does not resolve
};

struct HostPort
{
    std::string host;
    std::uint16_t port = kDefaultPort;
};

[[nodiscard]] Expected<HostPort, AddressError> parseHostPort(std::string_view text);

// Every address the host resolves to, IPv6 and IPv4, in resolver order. Blocks on DNS.
[[nodiscard]] Expected<std::vector<PeerAddress>, AddressError> resolve(const HostPort& target);

[[nodiscard]] std::string_view describe(AddressError error);

} // namespace iax2
