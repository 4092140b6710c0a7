// The client against a server played frame by frame: the exact frames of the token and digest
// exchanges, and servers that behave in ways the test PBX never does.
#include "ClientFixture.h"
#include "RawPeer.h"
#include "protocol/IeList.h"
#include "session/Md5Auth.h"

namespace iax2::testing {
namespace {

constexpr int kOutgoing = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_OUTGOING;

std::string ieText(const ReceivedFrame& frame, IeId id)
{
    const auto ies = IeList::parse(frame.payload);
    const auto text = ies ? ies->string(id) : Result<std::string_view>{Error::IeMissing};
    return text ? std::string(*text) : std::string("<none>");
}

// An empty vector stands for an unparsable payload or a missing IE.
std::vector<std::uint8_t> ieBytes(const ReceivedFrame& frame, IeId id)
{
    const auto ies = IeList::parse(frame.payload);
    const auto raw = ies ? ies->raw(id) : Result<std::span<const std::uint8_t>>{Error::IeMissing};
    return raw ? std::vector<std::uint8_t>(raw->begin(), raw->end()) : std::vector<std::uint8_t>{};
}

class RawServer : public ClientFixture
{
protected:
    // The fixture's SetUp is replaced, so no PBX runs; the server is m_raw alone.
    void SetUp() override
    {
        EngineOptions options = fastOptions();
        options.call.pingInterval = 10s; // keeps PINGs out of the scripted exchange
        startEngine(options);
    }

    [[nodiscard]] std::string rawServer() const
    {
        return "127.0.0.1:" + std::to_string(m_raw.port());
    }

    // Answers the first NEW with a call token and returns the NEW that carries it back.
    std::optional<ReceivedFrame> newWithToken(RawDialog& dialog)
    {
        // The first NEW is left unacknowledged, as a server does before issuing a token, so m_in
        // stays 0.
        const auto first = dialog.expectIax(IaxCommand::New, 2s, false);
        if (!first) {
            return std::nullopt;
        }
        EXPECT_TRUE(IeList::parse(first->payload)->has(IeId::CallToken)); // "tokens welcome"
        IeBuffer buffer;
        IeWriter token(buffer);
        const std::uint8_t bytes[] = {'t', 'o', 'k'};
        token.addBytes(IeId::CallToken, bytes);
        // Sent from call number 1 and outside the dialog's numbering.
        dialog.sendStateless(IaxCommand::CallToken, token.bytes());
        // Because the first NEW was never counted, the client's fresh NEW with oseqno 0 matches
        // m_in 0 and counts as new; this one is acknowledged.
        auto again = dialog.expectIax(IaxCommand::New, 2s);
        if (again) {
            EXPECT_EQ(again->header.oseqno, 0); // a fresh start, not a resend
            EXPECT_EQ(ieBytes(*again, IeId::CallToken),
                      std::vector<std::uint8_t>(bytes, bytes + 3));
        }
        return again;
    }

    // The challenge is sent inside the dialog, so it carries the next sequence number;
    // registration tests pass RegAuth instead of AuthReq.
    void challenge(RawDialog& dialog, AuthMethod methods, IaxCommand command = IaxCommand::AuthReq)
    {
        IeBuffer buffer;
        IeWriter ies(buffer);
        ies.addU16(IeId::AuthMethods, static_cast<std::uint16_t>(methods))
            .addString(IeId::Challenge, "314159")
            .addString(IeId::Username, "100");
        dialog.send(FrameType::Iax, static_cast<std::uint8_t>(command), ies.bytes());
    }

    RawPeer m_raw;
};

TEST_F(RawServer, OutgoingCallThroughEveryState)
{
    const int line = m_engine->call("100:secret@" + rawServer() + "/200");
    ASSERT_EQ(line, 0);
    RawDialog dialog(m_raw, *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    const auto request = newWithToken(dialog);
    ASSERT_TRUE(request);
    EXPECT_EQ(ieText(*request, IeId::CalledNumber), "200");
    EXPECT_EQ(ieText(*request, IeId::Username), "100");
    EXPECT_TRUE(m_events.waitFor(callState(line, kOutgoing), 1s));

    challenge(dialog, AuthMethod::Md5);
    const auto reply = dialog.expectIax(IaxCommand::AuthRep, 2s);
    ASSERT_TRUE(reply);
    // The reply must equal what md5Response derives from the challenge string and the secret.
    EXPECT_EQ(ieText(*reply, IeId::Md5Result), md5Response("314159", "secret"));

    IeBuffer buffer;
    IeWriter accept(buffer);
    accept.addFormat(static_cast<std::uint64_t>(MediaFormat::Ulaw));
    // Accept, Ringing and Answer go out in that order, and each state event is awaited before the
    // next step.
    dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::Accept), accept.bytes());
    dialog.send(FrameType::Control, static_cast<std::uint8_t>(ControlCommand::Ringing));
    EXPECT_TRUE(m_events.waitFor(callState(line, kOutgoing | IAXC_CALL_STATE_RINGING), 2s));
    dialog.send(FrameType::Control, static_cast<std::uint8_t>(ControlCommand::Answer));
    EXPECT_TRUE(m_events.waitFor(callState(line, kOutgoing | IAXC_CALL_STATE_COMPLETE), 2s));

    m_engine->sendDtmf('7');
    // A DTMF frame's subclass is the digit character itself.
    EXPECT_TRUE(dialog.expect(FrameType::Dtmf, '7', 2s));
    ASSERT_TRUE(m_engine->quelch(line, true));
    const auto quelch = dialog.expectIax(IaxCommand::Quelch, 2s);
    ASSERT_TRUE(quelch);
    // Quelching with true is expected to carry the MusicOnHold IE.
    EXPECT_TRUE(IeList::parse(quelch->payload)->has(IeId::MusicOnHold));
    ASSERT_TRUE(m_engine->unquelch(line));
    EXPECT_TRUE(dialog.expectIax(IaxCommand::Unquelch, 2s));

    dialog.send(FrameType::Dtmf, '#');
    const auto digit =
        m_events.waitFor([](const iaxc_event& event) { return event.type == IAXC_EVENT_DTMF; }, 2s);
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->ev.dtmf.digit, '#');

    // A Hangup from the server alone frees the line.
    dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::Hangup));
    EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 2s));
}

TEST_F(RawServer, PlaintextOnlyServerGetsNoPassword)
{
    const int line = m_engine->call("100:secret@" + rawServer() + "/200");
    RawDialog dialog(m_raw, *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    ASSERT_TRUE(newWithToken(dialog));
    challenge(dialog, AuthMethod::Plaintext);
    // Offered only plaintext, the client ends the call instead of answering the challenge.
    const auto end = dialog.expectIax(IaxCommand::Hangup, 2s);
    ASSERT_TRUE(end);
    EXPECT_FALSE(IeList::parse(end->payload)->has(IeId::Password));
    EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 2s));
}

TEST_F(RawServer, PlaintextOnlyRegistrarIsARejection)
{
    const int id = m_engine->registerAccount("100", "secret", rawServer());
    RawDialog dialog(m_raw, *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    // This RegReq is acknowledged, so the RegAuth that follows carries the next sequence number.
    ASSERT_TRUE(dialog.expectIax(IaxCommand::RegReq, 2s));
    challenge(dialog, AuthMethod::Plaintext, IaxCommand::RegAuth);
    EXPECT_TRUE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_REJ), 2s));
    // After the rejection the client must not send another RegReq within 300 ms.
    EXPECT_FALSE(dialog.expectIax(IaxCommand::RegReq, 300ms)); // no second try with the password
}

TEST_F(RawServer, BareRejectionFetchesAFreshTokenButACauseIsFinal)
{
    const int id = m_engine->registerAccount("100", "secret", rawServer());
    RawDialog dialog(m_raw, *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    // Left unacknowledged, as a server does before a token.
    ASSERT_TRUE(dialog.expectIax(IaxCommand::RegReq, 2s, false));
    // A rejection with no IEs from call number 1, outside the dialog.
    dialog.sendStateless(IaxCommand::RegRej, {}); // "token missing or stale"
    // With m_in back at 0, the client's new RegReq with oseqno 0 counts as fresh.
    dialog.restart();
    const auto again = dialog.expectIax(IaxCommand::RegReq, 2s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header.oseqno, 0);
    EXPECT_TRUE(IeList::parse(again->payload)->has(IeId::CallToken));
    // A bare rejection only makes the client fetch a token again; it must not be reported as a
    // rejection.
    EXPECT_FALSE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_REJ), 100ms));

    IeBuffer buffer;
    IeWriter cause(buffer);
    // With a cause attached, the rejection is final and reaches the application.
    cause.addString(IeId::Cause, "Registration Refused").addU8(IeId::CauseCode, 29);
    dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::RegRej), cause.bytes());
    EXPECT_TRUE(m_events.waitFor(registrationReply(id, IAXC_REGISTRATION_REPLY_REJ), 2s));
}

TEST_F(RawServer, CallEndsWhenTheServerFallsSilent)
{
    EngineOptions options = fastOptions();
    // The SetUp engine with its 10 s PING interval is replaced by one with the fast default
    // interval.
    m_engine->stop();
    startEngine(options); // PINGs every 200 ms this time
    const int line = m_engine->call("100:secret@" + rawServer() + "/200");
    RawDialog dialog(m_raw, *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort()));
    // Acknowledged at once, since this server sends no call token.
    ASSERT_TRUE(dialog.expectIax(IaxCommand::New, 2s));
    dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::Accept));
    dialog.send(FrameType::Control, static_cast<std::uint8_t>(ControlCommand::Answer));
    ASSERT_TRUE(m_events.waitFor(callState(line, kOutgoing | IAXC_CALL_STATE_COMPLETE), 2s));
    // From here nothing is read or answered: the client's PING goes unacknowledged.
    EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 5s));
}

} // namespace
} // namespace iax2::testing
