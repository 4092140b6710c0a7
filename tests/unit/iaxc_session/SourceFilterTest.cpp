/*
 * Checks that SourceFilter admits only peers it was told to allow, matching host and port
 * together, until accept-any is switched on. Allowances are counted, so each allow needs its own
 * remove, and removing a peer that is not there changes nothing.
 */
#include "session/SourceFilter.h"

#include <gtest/gtest.h>

namespace iax2 {
namespace {

// Dereferences the result without a check, so callers pass only valid literals.
PeerAddress at(const char* ip, std::uint16_t port)
{
    return *PeerAddress::fromLiteral(ip, port);
}

TEST(SourceFilter, AdmitsOnlyKnownPeersUntilAnyIsAllowed)
{
    SourceFilter filter;
    const PeerAddress server = at("127.0.0.1", 4569);
    EXPECT_FALSE(filter.admits(server));
    filter.allow(server);
    EXPECT_TRUE(filter.admits(server));
    EXPECT_FALSE(filter.admits(at("127.0.0.1", 4570))); // same host, other port
    EXPECT_FALSE(filter.admits(at("127.0.0.2", 4569)));
    filter.setAcceptAny(true);
    EXPECT_TRUE(filter.admits(at("127.0.0.2", 4569)));
}

TEST(SourceFilter, TwoAllowancesNeedTwoRemovals)
{
    SourceFilter filter;
    const PeerAddress server = at("127.0.0.1", 4569);
    filter.allow(server);
    filter.allow(server);
    filter.remove(server);
    EXPECT_TRUE(filter.admits(server));
    filter.remove(server);
    EXPECT_FALSE(filter.admits(server));
    filter.remove(server); // an extra removal is harmless
    EXPECT_FALSE(filter.admits(server));
}

} // namespace
} // namespace iax2
