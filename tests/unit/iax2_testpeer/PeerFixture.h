/*
 * Shared fixture for the peer tests: the constructor fills config, a test may change it and must
 * then call startPeer before touching peer or events, and client is ready from construction.
 * registerAs and callPbx walk a WireClient through the CALLTOKEN exchange and the MD5 challenge.
 * Each returns the PBX's reply unchanged when it is not the expected challenge, so tests also see
 * refusals.
 */
#pragma once
// A PBX started in-process on loopback with one account, and a wire client to talk to it.

#include <gtest/gtest.h>

#include <memory>

#include "WireClient.h"
#include "media/CodecRegistry.h"
#include "session/Md5Auth.h"
#include "testpeer/TestPeer.h"

namespace iax2::testpeer {

// Default timeout for event waits and wire replies in the peer tests.
inline constexpr Millis kWait{3000};

// The FORMAT and CAPABILITY a test caller puts in its NEW.
struct Offer
{
    // Both default to mu-law alone, so a default Offer always has its format inside its
    // capability.
    std::uint64_t format = maskOf(MediaFormat::Ulaw);
    std::uint64_t capability = maskOf(MediaFormat::Ulaw);
};

class PeerFixture : public ::testing::Test
{
protected:
    PeerFixture()
    {
        config.accounts = {{"100", "secret"}};
        // The minimum refresh a registration may be granted; RegistrarTest expects a request for 0
        // seconds to come back as 1.
        config.minRefresh = std::chrono::seconds{1};
    }

    void startPeer()
    {
        auto started = TestPeer::start(config);
        ASSERT_TRUE(started) << started.error();
        // The peer is held by pointer so a test can adjust config before the PBX exists.
        peer = std::move(started.value());
    }

    [[nodiscard]] const EventLog& events() const { return peer->events(); }

    // REGREQ or REGREL through the token and the MD5 challenge; the PBX's final answer.
    static std::optional<WireFrame> registerAs(WireClient& as, std::uint16_t pbxPort,
                                               IaxCommand command, const std::string& user,
                                               const std::string& secret,
                                               std::optional<std::uint16_t> refresh = std::nullopt)
    {
        // Every call opens a new dialog on the given client, so repeated registrations never share
        // a call number.
        Dialog& dialog = as.open(pbxPort);
        // The same IE builder is used for the tokened request and for the answer, so both carry
        // the username and any refresh.
        const auto addRequest = [&](IeWriter& ies) {
            ies.addString(IeId::Username, user);
            if (refresh) {
                ies.addU16(IeId::Refresh, *refresh);
            }
        };
        const auto challenge = as.requestWithToken(dialog, command, addRequest);
        // No reply, or a REGACK or REGREJ without any challenge, goes straight back to the caller.
        if (!challenge || !challenge->is(IaxCommand::RegAuth)) {
            return challenge;
        }
        // text() gives "" when the challenge carries no CHALLENGE IE, so the answer is then the
        // MD5 of the empty challenge.
        const std::string answer = md5Response(challenge->text(IeId::Challenge), secret);
        // The answer is a second request on the same dialog without CALLTOKEN; only the request
        // that drew the challenge carried the token.
        as.send(dialog, command, [&](IeWriter& ies) {
            addRequest(ies);
            ies.addString(IeId::Md5Result, answer);
        });
        // Waits only for frames on this dialog, so replies to other dialogs stay in the log.
        return as.next(dialog, [](const WireFrame& frame) {
            return frame.is(IaxCommand::RegAck) || frame.is(IaxCommand::RegRej);
        });
    }

    // NEW through the token, then AUTHREP with this secret; the PBX's answer to the AUTHREP.
    std::optional<WireFrame> callPbx(WireClient& as, Dialog& dialog, const std::string& number,
                                     const std::string& secret = "secret", Offer offer = {})
    {
        // Caller and username are always the fixture's account "100", and only the secret is
        // variable, so a wrong secret tests authentication alone.
        const auto challenge = as.requestWithToken(dialog, IaxCommand::New, [&](IeWriter& ies) {
            ies.addU16(IeId::Version, kProtocolVersion)
                .addString(IeId::CalledNumber, number)
                .addString(IeId::CallingNumber, "100")
                .addString(IeId::Username, "100")
                .addFormat(offer.format)
                .addCapability(offer.capability);
        });
        // Without an AUTHREQ the reply (for example a REJECT, or nullopt on silence) is handed
        // back unchanged.
        if (!challenge || !challenge->is(IaxCommand::AuthReq)) {
            return challenge;
        }
        const std::string answer = md5Response(challenge->text(IeId::Challenge), secret);
        as.send(dialog, IaxCommand::AuthRep,
                [&](IeWriter& ies) { ies.addString(IeId::Md5Result, answer); });
        return as.next(dialog, [](const WireFrame& frame) {
            return frame.is(IaxCommand::Accept) || frame.is(IaxCommand::Reject);
        });
    }

    // Matches call events in either direction, unlike OriginateTest's outgoing filter.
    [[nodiscard]] static EventLog::Match callState(std::string state)
    {
        return eventOf("call", {{"state", std::move(state)}});
    }

    PeerConfig config;
    std::unique_ptr<TestPeer> peer;
    WireClient client;
};

} // namespace iax2::testpeer
