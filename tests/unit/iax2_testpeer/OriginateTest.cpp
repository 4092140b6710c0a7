/*
 * Tests the peer placing outbound calls to a registered wire client. SetUp registers user 100 and
 * lets the client take NEWs the PBX sends, so each test calls originate and then plays the callee
 * frame by frame. The tests cover what the NEW carries, the PBX answering the callee's MD5
 * challenge, the echo extension, a user who registers only after the origination, reject and busy
 * endings, and originations the peer refuses with an event.
 */
#include "PeerFixture.h"

namespace iax2::testpeer {
namespace {

class OriginateTest : public PeerFixture
{
protected:
    void SetUp() override
    {
        // A second account that stays unregistered until WaitsForTheUserToRegister registers it
        // from its own client.
        config.accounts.push_back({"101", "other"});
        config.registrationWait = Millis{300};
        startPeer();
        const auto ack = registerAs(client, peer->port(), IaxCommand::RegReq, "100", "secret");
        ASSERT_TRUE(ack && ack->is(IaxCommand::RegAck));
        // Must come before any originate: without it onUnsolicited declines the PBX's NEW and no
        // incoming dialog exists.
        client.acceptCalls();
    }

    // Waits for the PBX's NEW and returns the dialog it opened on our side.
    Dialog* incoming(WireFrame* newFrame = nullptr)
    {
        // Takes the NEW out of the log, waiting up to the default 3000 ms.
        const auto frame = client.next(IaxCommand::New);
        if (!frame) {
            return nullptr;
        }
        if (newFrame != nullptr) {
            *newFrame = *frame;
        }
        // The dialog recorded by onFrame for the latest NEW, so it belongs to this call only while
        // calls are placed one at a time.
        return client.incomingDialog();
    }

    static EventLog::Match outgoing(std::string state)
    {
        return eventOf("call", {{"direction", "out"}, {"state", std::move(state)}});
    }
};

TEST_F(OriginateTest, CallsTheRegisteredUserAnswersOurChallengeAndEchoesOnceAnswered)
{
    peer->originate("100", "echo");
    WireFrame newFrame;
    Dialog* call = incoming(&newFrame);
    ASSERT_NE(call, nullptr);
    const IeList ies = newFrame.ies();
    EXPECT_EQ(*ies.u16(IeId::Version), kProtocolVersion);
    EXPECT_EQ(newFrame.text(IeId::CalledNumber), "100");
    EXPECT_EQ(newFrame.text(IeId::CallingNumber), config.callerNumber);
    EXPECT_TRUE(ies.has(IeId::CallToken)) << "offers the token exchange";
    // The offered format and the capability mask must share at least one codec bit.
    EXPECT_NE(*ies.format() & *ies.capability(), 0U);

    // Here the test is the callee and challenges the PBX; the PBX must answer with the MD5 of
    // challenge "4242" and its account secret "secret".
    client.send(*call, IaxCommand::AuthReq, [](IeWriter& out) {
        out.addU16(IeId::AuthMethods, static_cast<std::uint16_t>(AuthMethod::Md5))
            .addString(IeId::Challenge, "4242");
    });
    const auto reply =
        client.next(*call, [](const WireFrame& f) { return f.is(IaxCommand::AuthRep); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text(IeId::Md5Result), md5Response("4242", "secret"));

    client.send(*call, IaxCommand::Accept,
                [](IeWriter& out) { out.addFormat(maskOf(MediaFormat::Ulaw)); });
    client.sendControl(*call, ControlCommand::Ringing);
    client.sendControl(*call, ControlCommand::Answer);
    ASSERT_TRUE(events().waitFor(outgoing("answered"), kWait));
    EXPECT_TRUE(events().waitFor(outgoing("ringing"), kWait));

    // 160 bytes of mu-law at 8000 samples per second is one 20 ms frame, matching the timestamp
    // step passed to sendVoice.
    const std::vector<std::uint8_t> payload(160, 0x11);
    ASSERT_EQ(call->sendVoice(maskOf(MediaFormat::Ulaw), 20, payload), SendStatus::Sent);
    const auto echoed =
        client.next(*call, [](const WireFrame& f) { return f.type == FrameType::Voice; });
    ASSERT_TRUE(echoed);
    // The echo extension returns the voice payload byte for byte.
    EXPECT_EQ(echoed->payload, payload);

    client.send(*call, IaxCommand::Hangup);
    const auto hangup = events().waitFor(outgoing("hangup"), kWait);
    ASSERT_TRUE(hangup);
    // The hangup came from the client, so the peer logs the far end as the one who ended the call.
    EXPECT_EQ(hangup->text("by"), "remote");
}

TEST_F(OriginateTest, WaitsForTheUserToRegister)
{
    // User 101 is not registered yet, so no NEW can go out until the late client below registers;
    // no extension is given here.
    peer->originate("101");
    WireClient late;
    // The late client opens its own socket and must also accept calls before it registers, because
    // the NEW follows the registration.
    late.acceptCalls();
    ASSERT_TRUE(
        registerAs(late, peer->port(), IaxCommand::RegReq, "101", "other")->is(IaxCommand::RegAck));
    const auto newFrame = late.next(IaxCommand::New);
    ASSERT_TRUE(newFrame);
    EXPECT_EQ(newFrame->text(IeId::CalledNumber), "101");
}

TEST_F(OriginateTest, EndsOnTheUsersRejectOrBusyAndRefusesWhatItCannotPlace)
{
    // Three scenarios run on the one peer in turn; each originate opens a fresh incoming dialog.
    peer->originate("100");
    Dialog* rejected = incoming();
    ASSERT_NE(rejected, nullptr);
    client.send(*rejected, IaxCommand::Reject);
    EXPECT_TRUE(events().waitFor(outgoing("rejected"), kWait));

    peer->originate("100");
    Dialog* busy = incoming();
    ASSERT_NE(busy, nullptr);
    client.send(*busy, IaxCommand::Accept,
                [](IeWriter& out) { out.addFormat(maskOf(MediaFormat::Ulaw)); });
    // BUSY is sent after ACCEPT, so the call is already set up when the PBX ends it with a HANGUP
    // carrying the cause.
    client.sendControl(*busy, ControlCommand::Busy);
    const auto hangup =
        client.next(*busy, [](const WireFrame& f) { return f.is(IaxCommand::Hangup); });
    ASSERT_TRUE(hangup);
    EXPECT_EQ(*hangup->ies().u8(IeId::CauseCode), static_cast<std::uint8_t>(CauseCode::UserBusy));

    // 999 has no account and "nosuch" is not an extension; neither sends a NEW, and each is
    // reported only as an originate-failed event with its reason.
    peer->originate("999");
    peer->originate("100", "nosuch");
    EXPECT_TRUE(events().waitFor(
        eventOf("originate-failed", {{"user", "999"}, {"reason", "not-registered"}}), kWait));
    EXPECT_TRUE(
        events().waitFor(eventOf("originate-failed", {{"reason", "unknown-extension"}}), kWait));
}

} // namespace
} // namespace iax2::testpeer
