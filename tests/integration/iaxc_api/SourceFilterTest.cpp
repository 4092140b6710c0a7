/*
 * A NEW sent from a raw socket that the engine has never called or registered with. By default it
 * is dropped even after a registration with the PBX; with acceptFromAny set the call rings and the
 * NEW is acknowledged.
 */
#include "ClientFixture.h"
#include "RawPeer.h"

namespace iax2::testing {
namespace {

class IncomingFromStranger : public ClientFixture
{
protected:
    // A NEW from a socket the client never registered with or called.
    void offerCall()
    {
        IeBuffer buffer;
        IeWriter ies(buffer);
        ies.addU16(IeId::Version, kProtocolVersion)
            .addString(IeId::CallingNumber, "555")
            .addString(IeId::CalledNumber, "100")
            .addCapability(static_cast<std::uint64_t>(MediaFormat::Ulaw))
            .addFormat(static_cast<std::uint64_t>(MediaFormat::Ulaw));
        // Source call 7 and destination 0, since no call exists yet on the client, with both
        // sequence numbers at 0.
        m_stranger.send(iaxHeader(IaxCommand::New, 7, 0, 0, 0), ies.bytes(),
                        *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    }

    RawPeer m_stranger;
};

TEST_F(IncomingFromStranger, IsIgnoredByDefault)
{
    startEngine();
    // Registering first shows that contact with one known server does not admit other sources.
    registerAccount(); // a known server does not open the door for others
    offerCall();
    EXPECT_FALSE(m_stranger.receive(300ms)); // not even an ACK
    EXPECT_FALSE(
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING), 100ms));
}

TEST_F(IncomingFromStranger, RingsWhenAnySourceIsAllowed)
{
    EngineOptions options = fastOptions();
    options.acceptFromAny = true;
    startEngine(options);
    offerCall();
    const auto ringing =
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING), 2s);
    ASSERT_TRUE(ringing);
    EXPECT_STREQ(ringing->ev.call.remote, "555");
    EXPECT_STREQ(ringing->ev.call.local, "100");
    // The ACK of the NEW is the first frame expected back.
    const auto ack = m_stranger.receive(1s);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->header.subclass, static_cast<std::uint64_t>(IaxCommand::Ack));
}

} // namespace
} // namespace iax2::testing
