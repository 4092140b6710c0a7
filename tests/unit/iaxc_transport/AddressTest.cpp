/*
 * Checks how text becomes an address. parseHostPort splits host from port, with 4569 as the
 * default, and accepts bracketed or bare IPv6 literals; each malformed form gets its own
 * AddressError. resolve turns literals and the hosts-file name localhost into PeerAddress values.
 * PeerAddress treats an IPv4-mapped IPv6 literal as the plain IPv4 address it maps.
 */
#include "transport/HostPort.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace iax2 {
namespace {

struct ParseCase
{
    const char* text;
    const char* host;
    std::uint16_t port;
};

TEST(HostPort, ParsesHostsPortsAndIpv6Forms)
{
    // With no port given the port is 4569; a bare literal with several colons is read whole as the
    // address, so an IPv6 literal can carry a port only in the bracket form.
    const ParseCase cases[] = {
        {"pbx.example.org", "pbx.example.org", 4569},
        {"pbx.example.org:4570", "pbx.example.org", 4570},
        {"127.0.0.1:1", "127.0.0.1", 1},
        {"[::1]", "::1", 4569},
        {"[fe80::1%eth0]:65535", "fe80::1%eth0", 65535},
        {"::1", "::1", 4569}, // bare literal: every colon belongs to the address
        {"2001:db8::7", "2001:db8::7", 4569},
    };
    for (const auto& c : cases) {
        const auto parsed = parseHostPort(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.value().host, c.host) << c.text;
        EXPECT_EQ(parsed.value().port, c.port) << c.text;
    }
}

TEST(HostPort, RejectsMalformedText)
{
    // A port outside 1 to 65535, or one with non-digits, is BadPort; text after a closing bracket
    // must start with a colon.
    const std::pair<const char*, AddressError> cases[] = {
        {"", AddressError::Empty},           {":4569", AddressError::Empty},
        {"[]:4569", AddressError::Empty},    {"host:", AddressError::BadPort},
        {"host:0", AddressError::BadPort},   {"host:65536", AddressError::BadPort},
        {"host:45x", AddressError::BadPort}, {"host:-1", AddressError::BadPort},
        {"[::1", AddressError::BadBrackets}, {"[::1]4569", AddressError::BadBrackets},
        {"[::1]:", AddressError::BadPort},
    };
    for (const auto& [text, error] : cases) {
        const auto parsed = parseHostPort(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error(), error) << text;
        EXPECT_FALSE(describe(error).empty());
    }
}

TEST(HostPort, ResolvesLiteralsAndLocalhost)
{
    const auto v4 = resolve(HostPort{"127.0.0.1", 4570});
    ASSERT_TRUE(v4.ok());
    ASSERT_EQ(v4.value().size(), 1u);
    EXPECT_EQ(v4.value()[0].toString(), "127.0.0.1:4570");

    const auto v6 = resolve(HostPort{"::1", 4569});
    ASSERT_TRUE(v6.ok());
    EXPECT_EQ(v6.value()[0].toString(), "[::1]:4569");

    // localhost may yield more than one address, an IPv4 and an IPv6 loopback for instance, so
    // each result is checked rather than a count.
    const auto named = resolve(HostPort{"localhost", 4569}); // from the hosts file, no DNS
    ASSERT_TRUE(named.ok());
    for (const PeerAddress& address : named.value()) {
        EXPECT_TRUE(address.isLoopback()) << address.toString();
        EXPECT_EQ(address.port(), 4569);
    }
}

TEST(PeerAddress, MappedIpv4EqualsPlainIpv4)
{
    const auto plain = PeerAddress::fromLiteral("127.0.0.1", 5000);
    // The mapped form compares and hashes equal to the plain one and reports AF_INET. mappedToV6
    // gives the AF_INET6 form, which fromSockaddr turns back into the plain address.
    const auto mapped = PeerAddress::fromLiteral("::ffff:127.0.0.1", 5000);
    ASSERT_TRUE(plain && mapped);
    EXPECT_EQ(*plain, *mapped);
    EXPECT_EQ(plain->hash(), mapped->hash());
    EXPECT_EQ(mapped->family(), AF_INET);
    EXPECT_EQ(plain->mappedToV6().family(), AF_INET6);
    EXPECT_EQ(PeerAddress::fromSockaddr(plain->mappedToV6().data(), plain->mappedToV6().size()),
              plain);
    EXPECT_FALSE(*plain == *PeerAddress::fromLiteral("127.0.0.1", 5001));
    EXPECT_FALSE(PeerAddress::fromLiteral("not-an-address", 1));
}

} // namespace
} // namespace iax2
