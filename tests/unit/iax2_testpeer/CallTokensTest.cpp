/*
 * Tests the call tokens that the test PBX issues for a client address at a given time and later
 * verifies against an address and a current time. The cases show that a token is the issue stamp,
 * a '?' and a MAC. Verification holds only for the same host and port, only from the issue time
 * through the full lifetime inclusive, and only while stamp and MAC still match. Two instances
 * never accept each other's tokens.
 */
#include <gtest/gtest.h>

#include "testpeer/CallTokens.h"

namespace iax2::testpeer {
namespace {

using std::chrono::milliseconds;

TEST(CallTokens, TokenIsAcceptedOnlyFromItsAddressWithinItsLifetime)
{
    const CallTokens tokens(milliseconds{10000});
    const auto client = *PeerAddress::fromLiteral("127.0.0.1", 5000);
    const auto otherPort = *PeerAddress::fromLiteral("127.0.0.1", 5001);
    const auto otherHost = *PeerAddress::fromLiteral("127.0.0.2", 5000);
    const Millis issuedAt{1'000'000};
    // Issued at 1,000,000 ms, so with the 10 000 ms lifetime it stays valid up to 1,010,000 ms.
    const std::string token = tokens.issue(client, issuedAt);

    struct Case
    {
        const char* what;
        std::string token;
        PeerAddress from;
        Millis now;
        bool valid;
    };
    std::string tampered = token;
    // Flips the last MAC character between '0' and '1', so the result always differs from the
    // original.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    // Keeps the original MAC but puts a stamp 1 ms later in front of it. Checked 5 ms after issue,
    // well within the lifetime, so only the mismatch between stamp and MAC can reject it.
    const std::string laterStamp =
        std::to_string(issuedAt.count() + 1) + token.substr(token.find('?'));
    const Case cases[] = {
        {"fresh", token, client, issuedAt, true},
        {"at the end of its life", token, client, issuedAt + milliseconds{10000}, true},
        {"expired", token, client, issuedAt + milliseconds{10001}, false},
        {"before it was issued", token, client, issuedAt - milliseconds{1}, false},
        {"other port", token, otherPort, issuedAt, false},
        {"other host", token, otherHost, issuedAt, false},
        {"tampered mac", tampered, client, issuedAt, false},
        {"moved time stamp", laterStamp, client, issuedAt + milliseconds{5}, false},
        {"empty", "", client, issuedAt, false},
        {"no separator", "1000000", client, issuedAt, false},
        {"not a number", "x?" + token.substr(token.find('?') + 1), client, issuedAt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens.verify(c.token, c.from, c.now), c.valid) << c.what;
    }
}

TEST(CallTokens, EachPbxHasItsOwnKey)
{
    const auto client = *PeerAddress::fromLiteral("127.0.0.1", 5000);
    const CallTokens first(milliseconds{10000});
    const CallTokens second(milliseconds{10000});
    // Same address and time for both, so only the per-instance key can make the second one reject
    // the token.
    EXPECT_FALSE(second.verify(first.issue(client, Millis{5}), client, Millis{5}));
}

} // namespace
} // namespace iax2::testpeer
