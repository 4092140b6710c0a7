/*
 * Tests the peer's registrar through a bare wire client: registration only after the CALLTOKEN
 * exchange and an MD5 challenge, refresh clamping, the refusals and their logged reasons, token
 * checks that keep no state, release, and dropping a challenge left unanswered.
 */
#include "PeerFixture.h"

namespace iax2::testpeer {
namespace {

using RegistrarTest = PeerFixture;

TEST_F(RegistrarTest, RegistersAfterTokenAndMd5ChallengeWithTheRefreshClamped)
{
    // With the fixture's 1 s minimum, granted refreshes must fall within 1 to 3600 seconds.
    config.maxRefresh = std::chrono::seconds{3600};
    startPeer();
    struct Case
    {
        std::optional<std::uint16_t> asked;
        std::uint16_t granted;
    };
    // 30 is kept, 0 is raised to the 1 s minimum, 9000 is cut to 3600, and an absent REFRESH gets
    // 60; each case registers again on a fresh dialog.
    for (const Case c : {Case{30, 30}, Case{0, 1}, Case{9000, 3600}, Case{std::nullopt, 60}}) {
        const auto reply =
            registerAs(client, peer->port(), IaxCommand::RegReq, "100", "secret", c.asked);
        ASSERT_TRUE(reply && reply->is(IaxCommand::RegAck));
        const IeList ies = reply->ies();
        EXPECT_EQ(*ies.u16(IeId::Refresh), c.granted);
        // The PBX reports the address it saw the request from, so its port is the client's own
        // socket port.
        EXPECT_EQ(ies.address(IeId::ApparentAddr)->port, client.port());
        EXPECT_TRUE(ies.dateTime());
    }
    // The fourth registration is the one without a REFRESH, so its logged refresh is the 60 s
    // default.
    const auto registered = events().waitFor(eventOf("registered", {{"user", "100"}}), kWait, 4);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->number("refresh"), 60);
}

TEST_F(RegistrarTest, ChallengeOffersMd5Only)
{
    startPeer();
    Dialog& dialog = client.open(peer->port());
    const auto challenge = client.requestWithToken(
        dialog, IaxCommand::RegReq, [](IeWriter& ies) { ies.addString(IeId::Username, "100"); });
    ASSERT_TRUE(challenge && challenge->is(IaxCommand::RegAuth));
    EXPECT_EQ(*challenge->ies().u16(IeId::AuthMethods),
              static_cast<std::uint16_t>(AuthMethod::Md5));
    // The challenge is non-empty and echoes the username it was asked for.
    EXPECT_FALSE(challenge->text(IeId::Challenge).empty());
    EXPECT_EQ(challenge->text(IeId::Username), "100");
}

TEST_F(RegistrarTest, RefusesWrongSecretsUnknownUsersAndPlaintext)
{
    startPeer();
    struct Case
    {
        const char* user;
        const char* secret;
        const char* reason;
    };
    // An empty secret still sends an MD5 answer, which fails like a wrong one; every case gets
    // FacilityRejected as its cause.
    for (const Case c : {Case{"100", "wrong", "bad-secret"}, Case{"999", "secret", "unknown-user"},
                         Case{"100", "", "bad-secret"}}) {
        const auto reply = registerAs(client, peer->port(), IaxCommand::RegReq, c.user, c.secret);
        ASSERT_TRUE(reply && reply->is(IaxCommand::RegRej)) << c.reason;
        EXPECT_EQ(*reply->ies().u8(IeId::CauseCode),
                  static_cast<std::uint8_t>(CauseCode::FacilityRejected));
        EXPECT_TRUE(
            events().waitFor(eventOf("registration-rejected", {{"reason", c.reason}}), kWait))
            << c.reason;
    }
    // A client that sends its secret in clear: the writer refuses PASSWORD, so it is put by hand.
    Dialog& dialog = client.open(peer->port());
    // fetchToken sends the request with an empty CALLTOKEN and returns the token bytes from the
    // PBX's reply.
    const auto token = client.fetchToken(
        dialog, IaxCommand::RegReq, [](IeWriter& ies) { ies.addString(IeId::Username, "100"); });
    ASSERT_TRUE(token);
    // Raw IE layout of id, length byte and value: USERNAME "100" of 3 bytes, PASSWORD "secret" of
    // 6 bytes, then CALLTOKEN whose length byte is the token size.
    std::vector<std::uint8_t> request = {static_cast<std::uint8_t>(IeId::Username),
                                         3,
                                         '1',
                                         '0',
                                         '0',
                                         static_cast<std::uint8_t>(IeId::Password),
                                         6,
                                         's',
                                         'e',
                                         'c',
                                         'r',
                                         'e',
                                         't',
                                         static_cast<std::uint8_t>(IeId::CallToken),
                                         static_cast<std::uint8_t>(token->size())};
    request.insert(request.end(), token->begin(), token->end());
    // The tokened request starts the dialog over, as requestWithToken does.
    client.restart(dialog);
    client.sendRaw(dialog, IaxCommand::RegReq, request);
    // Waits for a REGREJ on any dialog of this client.
    const auto reply = client.next(IaxCommand::RegRej);
    ASSERT_TRUE(reply && reply->is(IaxCommand::RegRej));
    EXPECT_TRUE(events().waitFor(
        eventOf("registration-rejected", {{"reason", "plaintext-refused"}}), kWait));
    // None of the four attempts may have registered the user.
    EXPECT_EQ(events().count(eventOf("registered")), 0U);
}

TEST_F(RegistrarTest, DialogsWithoutAValidTokenAreRefusedWithoutState)
{
    startPeer();
    // A token from another client: tied to the address it was issued to.
    WireClient other;
    // This token is issued to the other client's address, so presenting it from client's address
    // must count as invalid.
    Dialog& otherDialog = other.open(peer->port());
    const auto stolenToken = other.fetchToken(otherDialog, IaxCommand::RegReq, [](IeWriter& ies) {
        ies.addString(IeId::Username, "100");
    });
    ASSERT_TRUE(stolenToken);

    struct Case
    {
        IaxCommand command;
        std::optional<std::vector<std::uint8_t>> token;
        IaxCommand refusal;
        const char* reason;
    };
    // REGREQ and REGREL are refused with REGREJ and NEW with REJECT; the three-byte vector is an
    // arbitrary token the PBX never issued.
    const Case cases[] = {
        {IaxCommand::RegReq, std::nullopt, IaxCommand::RegRej, "missing"},
        {IaxCommand::RegRel, std::nullopt, IaxCommand::RegRej, "missing"},
        {IaxCommand::New, std::nullopt, IaxCommand::Reject, "missing"},
        {IaxCommand::RegReq, std::vector<std::uint8_t>{'1', '?', 'a'}, IaxCommand::RegRej,
         "invalid"},
        {IaxCommand::New, *stolenToken, IaxCommand::Reject, "invalid"},
    };
    for (const Case& c : cases) {
        Dialog& dialog = client.open(peer->port());
        client.send(dialog, c.command, [&](IeWriter& ies) {
            ies.addString(IeId::Username, "100");
            if (c.token) {
                ies.addBytes(IeId::CallToken, *c.token);
            }
        });
        // Earlier refusals are already taken, so this returns the one for the current case.
        const auto refusal = client.next(c.refusal);
        ASSERT_TRUE(refusal) << c.reason;
        EXPECT_TRUE(refusal->payload.empty()) << "a token refusal carries no IEs";
        // Each case closes its dialog before the next opens one.
        client.close(dialog);
    }
    // Three cases sent no token and two a bad one; the empty CALLTOKEN request made by fetchToken
    // above counts as neither.
    EXPECT_EQ(events().count(eventOf("token-refused", {{"reason", "missing"}})), 3U);
    EXPECT_EQ(events().count(eventOf("token-refused", {{"reason", "invalid"}})), 2U);
}

TEST_F(RegistrarTest, ReleaseUnregisters)
{
    startPeer();
    ASSERT_TRUE(registerAs(client, peer->port(), IaxCommand::RegReq, "100", "secret")
                    ->is(IaxCommand::RegAck));
    // REGREL takes the same token and challenge path as REGREQ and is acknowledged with REGACK.
    const auto released = registerAs(client, peer->port(), IaxCommand::RegRel, "100", "secret");
    ASSERT_TRUE(released && released->is(IaxCommand::RegAck));
    EXPECT_TRUE(events().waitFor(eventOf("unregistered", {{"user", "100"}}), kWait));
}

TEST_F(RegistrarTest, UnansweredChallengeIsDropped)
{
    // The PBX gives up on a pending challenge after 200 ms.
    config.authTimeout = Millis{200};
    startPeer();
    Dialog& dialog = client.open(peer->port());
    ASSERT_TRUE(client.requestWithToken(
        dialog, IaxCommand::RegReq, [](IeWriter& ies) { ies.addString(IeId::Username, "100"); }));
    EXPECT_TRUE(events().waitFor(eventOf("registration-timeout", {{"user", "100"}}), kWait));
    // An answer on the old dialog after the timeout; the MD5 value is arbitrary because the PBX no
    // longer knows the dialog.
    client.send(dialog, IaxCommand::RegReq, [](IeWriter& ies) {
        ies.addString(IeId::Username, "100").addString(IeId::Md5Result, "0");
    });
    EXPECT_TRUE(client.next(IaxCommand::Inval)) << "the PBX forgot the dialog";
}

} // namespace
} // namespace iax2::testpeer
