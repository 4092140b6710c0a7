/*
 * Registration tests against the test PBX the fixture runs: acceptance, a wrong secret, a silent
 * server, refresh before expiry, release, and accounts refused locally. The engine's outcome is
 * read from m_events, and the PBX's view from m_peer->events() filtered by eventOf.
 */
#include "ClientFixture.h"

namespace iax2::testing {
namespace {

using testpeer::eventOf;

class Registration : public ClientFixture
{
};

TEST_F(Registration, AcceptedWithTokenAndDigest)
{
    startEngine();
    registerAccount();
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("registered", {{"user", "100"}}), 2s));
    // An accepted registration must not have needed a refused token along the way.
    EXPECT_EQ(m_peer->events().count(eventOf("token-refused")), 0U);
}

TEST_F(Registration, WrongSecretIsRejected)
{
    startEngine();
    // A nonzero id means the account was taken and a request sent; only the server can refuse it.
    const int id = m_engine->registerAccount("100", "wrong", server());
    ASSERT_NE(id, 0);
    EXPECT_TRUE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_REJ), 5s));
    EXPECT_EQ(m_peer->events().count(eventOf("registered")), 0U);
}

TEST_F(Registration, SilentServerTimesOutAndIsRetried)
{
    startEngine();
    m_peer->setSilent(true);
    const int id = m_engine->registerAccount("100", "secret", server());
    // The first outcome while the server is silent is a timeout, not a rejection.
    ASSERT_TRUE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_TIMEOUT), 5s));
    // The retry after the timeout succeeds once the server is back.
    m_peer->setSilent(false);
    EXPECT_TRUE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_ACK), 5s));
}

TEST_F(Registration, RefreshedBeforeTheServerLetsItExpire)
{
    // The fixture's PBX is replaced by one that grants exactly 2 s, so a refresh is due within the
    // 4 s wait.
    m_peer->stop();
    testpeer::PeerConfig config = peerConfig();
    config.minRefresh = 2s;
    config.maxRefresh = 2s;
    startPeer(config);
    startEngine();
    registerAccount();
    // Waiting from here skips the first ACK, so the ACK found can only be a refresh.
    const std::size_t seen = m_events.size();
    EXPECT_TRUE(
        m_events.waitFor(registrationReply(m_registration, IAXC_REGISTRATION_REPLY_ACK), 4s, seen));
    EXPECT_EQ(m_peer->events().count(eventOf("registration-expired")), 0U);
}

TEST_F(Registration, UnregisterSendsARelease)
{
    startEngine();
    registerAccount();
    ASSERT_TRUE(m_engine->unregister(m_registration));
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("unregistered", {{"user", "100"}}), 3s));
    // An id that was never handed out is refused with false.
    EXPECT_FALSE(m_engine->unregister(999));
}

TEST_F(Registration, UnusableAccountsAreRefusedAtOnce)
{
    startEngine();
    // An empty user, a port that is not a number and an empty server are each refused at once with
    // id 0.
    EXPECT_EQ(m_engine->registerAccount("", "secret", server()), 0);
    EXPECT_EQ(m_engine->registerAccount("100", "secret", "127.0.0.1:notaport"), 0);
    EXPECT_EQ(m_engine->registerAccount("100", "secret", ""), 0);
}

} // namespace
} // namespace iax2::testing
