/*
 * Tests a UDP endpoint over loopback: binding to port zero, non-blocking receives, the truncation
 * flag, how a dual-stack socket reports IPv4 peers, IPv6 loopback, and the errors reported when
 * opening fails. The helpers send a single datagram, then wait up to five seconds with poll before
 * calling receive, because receive returns nothing when no datagram is queued. Tests that need
 * IPv6 skip themselves on hosts without it.
 */
#include "transport/UdpEndpoint.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>

namespace iax2 {
namespace {

// Waits for one datagram with a deadline.
std::optional<Received> receiveWithin(UdpEndpoint& endpoint, std::span<std::uint8_t> buffer)
{
    pollfd ready{endpoint.fd(), POLLIN, 0};
    // poll returns 1 only when this one descriptor is readable. It returns 0 after the 5000 ms
    // timeout and -1 on error, and both give nullopt, so a lost datagram fails the test instead of
    // hanging it.
    if (::poll(&ready, 1, 5000) != 1) {
        return std::nullopt;
    }
    return endpoint.receive(buffer);
}

// One byte from `from` to `to` at the given address; what `to` saw, if anything.
std::optional<Received> oneDatagram(UdpEndpoint& from, UdpEndpoint& to, const PeerAddress& target)
{
    const std::array<std::uint8_t, 1> ping{7};
    if (!from.sendTo(ping, target)) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 8> buffer{};
    return receiveWithin(to, buffer);
}

// gtest's ASSERT macros only work in functions returning void, so this helper can only record a
// non-fatal failure, with the failing step as the message.
UdpEndpoint openOrFail(const LocalBind& bind)
{
    auto endpoint = UdpEndpoint::open(bind);
    EXPECT_TRUE(endpoint.ok()) << (endpoint.ok() ? "" : endpoint.error().step);
    return std::move(endpoint.value());
}

TEST(UdpEndpoint, PortZeroPicksAFreePortAndDatagramsFlowOverLoopback)
{
    UdpEndpoint a = openOrFail({IpFamily::V4, 0, "127.0.0.1"});
    UdpEndpoint b = openOrFail({IpFamily::V4, 0, "127.0.0.1"});
    ASSERT_NE(a.localPort(), 0);
    ASSERT_NE(a.localPort(), b.localPort());

    std::array<std::uint8_t, 8> buffer{};
    // The socket is non-blocking, so an empty queue gives an empty result at once.
    EXPECT_FALSE(b.receive(buffer)); // non-blocking: nothing waiting

    const std::array<std::uint8_t, 3> hello{1, 2, 3};
    ASSERT_TRUE(a.sendTo(hello, *PeerAddress::fromLiteral("127.0.0.1", b.localPort())));
    const auto got = receiveWithin(b, buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->length, 3u);
    EXPECT_FALSE(got->truncated);
    EXPECT_EQ(got->from, *PeerAddress::fromLiteral("127.0.0.1", a.localPort()));

    // A 20-byte datagram into the 8-byte buffer must come back flagged as truncated.
    const std::array<std::uint8_t, 20> tooLong{};
    ASSERT_TRUE(a.sendTo(tooLong, *PeerAddress::fromLiteral("127.0.0.1", b.localPort())));
    const auto cut = receiveWithin(b, buffer);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->truncated);
}

TEST(UdpEndpoint, DualStackSocketTalksToIpv4PeersAsIpv4)
{
    auto dual = UdpEndpoint::open({IpFamily::Any, 0, ""});
    ASSERT_TRUE(dual.ok());
    // An Any-family socket that did not become dual stack means the host has no IPv6.
    if (!dual.value().dualStack()) {
        GTEST_SKIP() << "no IPv6 on this host";
    }
    UdpEndpoint v4 = openOrFail({IpFamily::V4, 0, "127.0.0.1"});
    const auto atV4 =
        oneDatagram(dual.value(), v4, *PeerAddress::fromLiteral("127.0.0.1", v4.localPort()));
    ASSERT_TRUE(atV4);
    const auto atDual = oneDatagram(v4, dual.value(), atV4->from);
    ASSERT_TRUE(atDual);
    EXPECT_EQ(atDual->from.family(), AF_INET);
    EXPECT_EQ(atDual->from, *PeerAddress::fromLiteral("127.0.0.1", v4.localPort()));
}

TEST(UdpEndpoint, Ipv6Loopback)
{
    auto a = UdpEndpoint::open({IpFamily::V6, 0, "::1"});
    if (!a.ok()) {
        GTEST_SKIP() << "no IPv6 loopback on this host";
    }
    UdpEndpoint b = openOrFail({IpFamily::V6, 0, "::1"});
    const auto got = oneDatagram(a.value(), b, *PeerAddress::fromLiteral("::1", b.localPort()));
    ASSERT_TRUE(got);
    // IPv6 addresses print in brackets before the port, as "[::1]:port".
    EXPECT_EQ(got->from.toString(), "[::1]:" + std::to_string(a.value().localPort()));
}

TEST(UdpEndpoint, ReportsWhyItCannotOpen)
{
    UdpEndpoint taken = openOrFail({IpFamily::V4, 0, "127.0.0.1"});
    // Binding the exact port and address already held must fail with errno EADDRINUSE in the error
    // code.
    const auto clash = UdpEndpoint::open({IpFamily::V4, taken.localPort(), "127.0.0.1"});
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(clash.error().code, EADDRINUSE);

    const auto badHost = UdpEndpoint::open({IpFamily::V4, 0, "not-an-address"});
    ASSERT_FALSE(badHost.ok());
    EXPECT_STREQ(badHost.error().step, "bind address");
    // A V4 bind given an IPv6 literal is refused.
    EXPECT_FALSE(UdpEndpoint::open({IpFamily::V4, 0, "::1"}).ok()); // family mismatch
}

} // namespace
} // namespace iax2
