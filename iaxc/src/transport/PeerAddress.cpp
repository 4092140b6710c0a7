/*
 * Normalises socket addresses into a zeroed sockaddr_storage holding only family, port, address
 * and, for IPv6, scope id, with IPv4-mapped IPv6 turned into plain IPv4. Because every other field
 * stays zero, equality and hashing can work on the raw stored bytes. fromLiteral and the recursive
 * unmapping both go through fromSockaddr, so every constructed address passes the same
 * normalisation; a default-constructed one has size 0 and reports invalid.
 */
#include "transport/PeerAddress.h"

#include <cstring>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace iax2 {
namespace {

bool isV4Mapped(const sockaddr_in6& address)
{
    return IN6_IS_ADDR_V4MAPPED(&address.sin6_addr);
}

sockaddr_in unmapV4(const sockaddr_in6& address)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = address.sin6_port;
    // Bytes 12 to 15 of ::ffff:a.b.c.d hold the IPv4 address, already in network order, as is the
    // copied port.
    std::memcpy(&v4.sin_addr, &address.sin6_addr.s6_addr[12], 4);
    return v4;
}

} // namespace

std::optional<PeerAddress> PeerAddress::fromSockaddr(const sockaddr* address, socklen_t length)
{
    PeerAddress result;
    if (address == nullptr) {
        return std::nullopt;
    }
    // The length check keeps the copy inside the caller's buffer; copying into a local struct
    // reads it without relying on the buffer's alignment.
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        // Only these fields are carried over, so sin_zero stays zero and does not disturb memcmp
        // in operator==.
        sockaddr_in clean{};
        clean.sin_family = AF_INET;
        clean.sin_port = v4.sin_port;
        clean.sin_addr = v4.sin_addr;
        std::memcpy(&result.m_storage, &clean, sizeof clean);
        result.m_size = sizeof clean;
        return result;
    }
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        if (isV4Mapped(v6)) {
            const sockaddr_in v4 = unmapV4(v6);
            return fromSockaddr(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
        }
        sockaddr_in6 clean{};
        // sin6_flowinfo is left zero, so two addresses differing only in flow label compare equal.
        clean.sin6_family = AF_INET6;
        clean.sin6_port = v6.sin6_port;
        clean.sin6_addr = v6.sin6_addr;
        clean.sin6_scope_id = v6.sin6_scope_id;
        std::memcpy(&result.m_storage, &clean, sizeof clean);
        result.m_size = sizeof clean;
        return result;
    }
    return std::nullopt;
}

std::optional<PeerAddress> PeerAddress::fromLiteral(std::string_view ip, std::uint16_t port)
{
    const std::string text(ip);
    sockaddr_in v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        return fromSockaddr(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
    }
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        return fromSockaddr(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
    }
    return std::nullopt;
}

const sockaddr* PeerAddress::data() const
{
    return reinterpret_cast<const sockaddr*>(&m_storage);
}

std::uint16_t PeerAddress::port() const
{
    if (family() == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&m_storage)->sin_port);
    }
    if (family() == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&m_storage)->sin6_port);
    }
    // Family 0: a default-constructed address.
    return 0;
}

bool PeerAddress::isLoopback() const
{
    if (family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&m_storage);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (family() == AF_INET6) {
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&m_storage)->sin6_addr);
    }
    return false;
}

PeerAddress PeerAddress::mappedToV6() const
{
    if (family() != AF_INET) {
        return *this;
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&m_storage);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = v4->sin_port;
    // Builds ::ffff:a.b.c.d; bytes 0 to 9 stay zero from the value-initialised struct.
    v6.sin6_addr.s6_addr[10] = 0xff;
    v6.sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&v6.sin6_addr.s6_addr[12], &v4->sin_addr, 4);
    PeerAddress mapped;
    std::memcpy(&mapped.m_storage, &v6, sizeof v6);
    mapped.m_size = sizeof v6;
    return mapped;
}

std::string PeerAddress::toString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&m_storage)->sin_addr, text,
                  sizeof text);
        return std::string(text) + ":" + std::to_string(port());
    }
    if (family() == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&m_storage)->sin6_addr, text,
                  sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(port());
    }
    // The invalid, default-constructed address.
    return "(none)";
}

std::size_t PeerAddress::hash() const
{
    // Hashes the same m_size bytes operator== compares, so equal addresses hash alike.
    const std::string_view bytes(reinterpret_cast<const char*>(&m_storage), m_size);
    return std::hash<std::string_view>{}(bytes);
}

bool operator==(const PeerAddress& a, const PeerAddress& b)
{
    // Stored sizes differ by family here, so an IPv4 and an IPv6 address never compare equal; two
    // invalid addresses compare equal.
    return a.m_size == b.m_size && std::memcmp(&a.m_storage, &b.m_storage, a.m_size) == 0;
}

} // namespace iax2
