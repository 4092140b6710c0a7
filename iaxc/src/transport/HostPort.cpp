/*
 * Splits "host[:port]" text into a HostPort and resolves it to PeerAddress values. Brackets mark
 * an IPv6 literal that carries a port; text with two or more colons is taken as a bare IPv6
 * literal on the default port. Errors come back as AddressError values inside Expected rather than
 * as exceptions.
 */
#include "transport/HostPort.h"

#include <charconv>
#include <memory>

#include <netdb.h>

namespace iax2 {
namespace {

Expected<std::uint16_t, AddressError> parsePort(std::string_view text)
{
    unsigned value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, status] = std::from_chars(text.data(), end, value);
    // from_chars rejects signs and leading spaces, last != end rejects trailing text such as
    // "4569x", and empty or out-of-range input fails too, so "", "0" and "70000" all give BadPort.
    if (text.empty() || status != std::errc{} || last != end || value == 0 || value > 65535) {
        return AddressError::BadPort;
    }
    return static_cast<std::uint16_t>(value);
}

Expected<HostPort, AddressError> parseBracketed(std::string_view text)
{
    const auto close = text.find(']');
    if (close == std::string_view::npos) {
        return AddressError::BadBrackets;
    }
    // The caller has already seen '[' at text[0]; e.g. "[::1]:4569" yields host "::1" and rest
    // ":4569", while "[::1]" keeps kDefaultPort.
    HostPort result{std::string(text.substr(1, close - 1))};
    if (result.host.empty()) {
        return AddressError::Empty;
    }
    const auto rest = text.substr(close + 1);
    if (rest.empty()) {
        return result;
    }
    if (rest.front() != ':') {
        return AddressError::BadBrackets;
    }
    const auto port = parsePort(rest.substr(1));
    if (!port) {
        return port.error();
    }
    result.port = port.value();
    return result;
}

} // namespace

Expected<HostPort, AddressError> parseHostPort(std::string_view text)
{
    if (text.empty()) {
        return AddressError::Empty;
    }
    if (text.front() == '[') {
        return parseBracketed(text);
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
        // No colon, or several: a host name or a bare IPv6 literal on the default port.
        return HostPort{std::string(text)};
    }
    // ":4569" names a port but no host.
    if (colon == 0) {
        return AddressError::Empty;
    }
    const auto port = parsePort(text.substr(colon + 1));
    if (!port) {
        return port.error();
    }
    return HostPort{std::string(text.substr(0, colon)), port.value()};
}

Expected<std::vector<PeerAddress>, AddressError> resolve(const HostPort& target)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // The service is always the decimal port, so no service-name lookup is needed.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(target.port);
    if (getaddrinfo(target.host.c_str(), service.c_str(), &hints, &found) != 0) {
        return AddressError::ResolveFailed;
    }
    // Frees the resolver list on every return from here on.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    std::vector<PeerAddress> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        const auto address = PeerAddress::fromSockaddr(entry->ai_addr, entry->ai_addrlen);
        // Entries fromSockaddr cannot take are skipped; if none survive, the lookup counts as
        // failed.
        if (address) {
            addresses.push_back(*address);
        }
    }
    if (addresses.empty()) {
        return AddressError::ResolveFailed;
    }
    return addresses;
}

std::string_view describe(AddressError error)
{
    switch (error) {
    case AddressError::Empty:
        return "no host given";
    case AddressError::BadPort:
        return "port must be a number from 1 to 65535";
    case AddressError::BadBrackets:
        return "an IPv6 address must be written as [address] or [address]:port";
    case AddressError::ResolveFailed:
        return "host name does not resolve";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown address error";
}

} // namespace iax2
