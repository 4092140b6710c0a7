#include "ClientFixture.h"

namespace iax2::testing {
namespace {

std::uint16_t freePort()
{
    auto probe = UdpEndpoint::open(LocalBind{IpFamily::Any, 0, {}});
    return probe ? probe.value().localPort() : 0;
}

bool waitForPort(const Engine& engine, std::uint16_t port)
{
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (engine.localPort() != port && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    return engine.localPort() == port;
}

class Socket : public ClientFixture
{
};

TEST_F(Socket, PreferredPortRebindsOnlyWhileNothingUsesTheSocket)
{
    startEngine();
    const std::uint16_t wanted = freePort();
    ASSERT_NE(wanted, 0);
    m_engine->setPreferredPort(wanted);
    ASSERT_TRUE(waitForPort(*m_engine, wanted));

    registerAccount(); // the server knows us at this port now
    m_engine->setPreferredPort(freePort());
    // Commands run in order: once this registration is answered, the port change was handled.
    const int second = m_engine->registerAccount("100", "secret", server());
    ASSERT_TRUE(m_events.waitFor(registrationReply(second, IAXC_REGISTRATION_REPLY_ACK), 5s));
    EXPECT_EQ(m_engine->localPort(), wanted);
}

} // namespace
} // namespace iax2::testing
