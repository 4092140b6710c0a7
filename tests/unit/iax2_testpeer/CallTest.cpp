/*
 * Drives the test PBX over the wire with a scripted client and checks both the frames it sends
 * back and the events it logs. Each test opens a dialog, places a call through callPbx and then
 * steps through the expected replies with client.next, which also takes a predicate. The PBX's own
 * view is checked through events().waitFor and events().count. Config changes take effect only
 * when made before startPeer, which is why the vanishing-client test resets and restarts the peer.
 */
#include "PeerFixture.h"

#include "media/G711.h"

namespace iax2::testpeer {
namespace {

constexpr std::uint64_t kUlaw = maskOf(MediaFormat::Ulaw);

bool isVoice(const WireFrame& frame)
{
    return frame.type == FrameType::Voice;
}

// Sign changes of a decoded µ-law payload: a 1 kHz tone makes two per millisecond.
int zeroCrossings(const std::vector<std::uint8_t>& ulaw)
{
    // A sample counts as negative only below zero, so decoded zeros sit with the positive side.
    // For the 160-sample frames used here (20 ms at 8 kHz), a 1 kHz tone gives 20 cycles and so
    // about 40 crossings.
    int crossings = 0;
    for (std::size_t i = 1; i < ulaw.size(); ++i) {
        crossings += (g711::ulawToLinear(ulaw[i - 1]) < 0) != (g711::ulawToLinear(ulaw[i]) < 0);
    }
    return crossings;
}

class CallTest : public PeerFixture
{
protected:
    void SetUp() override
    {
        // Set before startPeer so the peer starts with it.
        config.busyHangup = Millis{200};
        startPeer();
    }

    void sendVoice(Dialog& dialog, int frames)
    {
        // 160 µ-law bytes are 20 ms at 8 kHz.
        const std::vector<std::uint8_t> payload(160, 0x55);
        for (int i = 0; i < frames; ++i) {
            // Timestamps advance by 20 ms per frame: 20, 40, 60 and so on.
            ASSERT_EQ(dialog.sendVoice(kUlaw, static_cast<std::uint32_t>(20 * (i + 1)), payload),
                      SendStatus::Sent);
        }
    }
};

TEST_F(CallTest, EchoCallRingsAnswersEchoesAndLogsDtmfHoldAndHangup)
{
    Dialog& dialog = client.open(peer->port());
    ASSERT_TRUE(callPbx(client, dialog, "echo")->is(IaxCommand::Accept));
    ASSERT_TRUE(client.next(ControlCommand::Ringing));
    ASSERT_TRUE(client.next(ControlCommand::Answer));

    sendVoice(dialog, 5); // one full voice frame, then mini frames
    for (int i = 0; i < 5; ++i) {
        const auto echoed = client.next(isVoice);
        ASSERT_TRUE(echoed) << "echo " << i;
        EXPECT_EQ(echoed->subclass, kUlaw);
        EXPECT_EQ(echoed->payload.size(), 160U);
    }
    ASSERT_EQ(dialog.send(FrameType::Dtmf, '5'), SendStatus::Sent);
    // Quelch carries the music-on-hold IE, which the PBX reports as the event's "moh" flag.
    client.send(dialog, IaxCommand::Quelch, [](IeWriter& ies) { ies.addEmpty(IeId::MusicOnHold); });
    // These two frames arrive while the call is held, so they are counted as received but not
    // echoed: 5 + 2 = 7 received, 5 sent.
    sendVoice(dialog, 2);
    client.send(dialog, IaxCommand::Unquelch);
    client.send(dialog, IaxCommand::Hangup, [](IeWriter& ies) {
        ies.addU8(IeId::CauseCode, static_cast<std::uint8_t>(CauseCode::NormalClearing));
    });

    const auto dtmf = events().waitFor(eventOf("dtmf", {{"digit", "5"}}), kWait);
    const auto quelch = events().waitFor(eventOf("quelch"), kWait);
    ASSERT_TRUE(dtmf && quelch);
    EXPECT_EQ(quelch->flag("moh"), true);
    EXPECT_TRUE(events().waitFor(eventOf("unquelch"), kWait));
    const auto hangup = events().waitFor(callState("hangup"), kWait);
    ASSERT_TRUE(hangup);
    EXPECT_EQ(hangup->text("by"), "remote");
    // 16 is the numeric value of the NormalClearing cause sent in the hangup above.
    EXPECT_EQ(hangup->number("cause"), 16);
    EXPECT_EQ(hangup->text("number"), "echo");
    const auto counts = events().waitFor(
        [](const PeerEvent& event) {
            return event.type() == "voice" && event.number("received") == 7;
        },
        kWait);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->number("sent"), 5) << "nothing is echoed while the caller holds";
    // Each call state must be logged exactly once, so a repeated ringing or answer fails here.
    for (const char* state : {"incoming", "accepted", "ringing", "answered"}) {
        EXPECT_EQ(events().count(callState(state)), 1U) << state;
    }
}

TEST_F(CallTest, RefusesBadSecretsUnknownNumbersAndCodecsItCannotRun)
{
    struct Case
    {
        const char* number;
        const char* secret;
        Offer offer;
        CauseCode cause;
        const char* reason;
    };
    // The third case offers only G723 as both preferred format and capability, which the PBX
    // cannot run.
    const Case cases[] = {
        {"echo", "wrong", {}, CauseCode::FacilityRejected, "bad-secret"},
        {"nosuch", "secret", {}, CauseCode::Unallocated, "unknown-number"},
        {"echo",
         "secret",
         {maskOf(MediaFormat::G723), maskOf(MediaFormat::G723)},
         CauseCode::BearerCapabilityNotAvailable,
         "no-codec"},
    };
    for (const Case& c : cases) {
        Dialog& dialog = client.open(peer->port());
        const auto reply = callPbx(client, dialog, c.number, c.secret, c.offer);
        ASSERT_TRUE(reply && reply->is(IaxCommand::Reject)) << c.reason;
        // A reject must carry a cause IE, since the optional is dereferenced unchecked.
        EXPECT_EQ(*reply->ies().u8(IeId::CauseCode), static_cast<std::uint8_t>(c.cause));
        EXPECT_TRUE(
            events().waitFor(eventOf("call", {{"state", "rejected"}, {"reason", c.reason}}), kWait))
            << c.reason;
    }
    // No case may get as far as an accept.
    EXPECT_EQ(events().count(callState("accepted")), 0U);
}

TEST_F(CallTest, AcceptsTheCallersPreferredFormatWhenItCanRunIt)
{
    const std::uint64_t gsm = maskOf(MediaFormat::Gsm);
    const std::uint64_t g723 = maskOf(MediaFormat::G723);
    struct Case
    {
        Offer offer;
        std::uint64_t chosen;
    };
    // With gsm preferred out of gsm|ulaw, gsm is chosen. With g723 preferred out of g723|ulaw, the
    // PBX falls back to ulaw from the offered set.
    for (const Case c : {Case{{gsm, gsm | kUlaw}, gsm}, Case{{g723, g723 | kUlaw}, kUlaw}}) {
        Dialog& dialog = client.open(peer->port());
        const auto accept = callPbx(client, dialog, "ring", "secret", c.offer);
        ASSERT_TRUE(accept && accept->is(IaxCommand::Accept));
        EXPECT_EQ(*accept->ies().format(), c.chosen);
        // Hangs up so each case runs on a fresh call.
        client.send(dialog, IaxCommand::Hangup);
    }
}

TEST_F(CallTest, ExtensionsSignalWhatTheirNameSays)
{
    struct Case
    {
        const char* number;
        std::optional<ControlCommand> signal;
        std::optional<CauseCode> hangupCause; // the PBX hangs up by itself
    };
    const Case cases[] = {
        {"busy", ControlCommand::Busy, CauseCode::UserBusy},
        {"congestion", ControlCommand::Congestion, CauseCode::SwitchCongestion},
        {"hangup1", ControlCommand::Answer, CauseCode::NormalClearing},
        {"ring", ControlCommand::Ringing, std::nullopt},
    };
    for (const Case& c : cases) {
        Dialog& dialog = client.open(peer->port());
        const auto accept = callPbx(client, dialog, c.number);
        ASSERT_TRUE(accept) << c.number;
        ASSERT_TRUE(accept->is(IaxCommand::Accept)) << c.number << " got " << accept->subclass;
        // Every case has a signal, so the optional is dereferenced unchecked.
        ASSERT_TRUE(client.next(*c.signal)) << c.number;
        if (c.hangupCause) {
            // Allows up to 8 s for the PBX to hang up by itself.
            const auto hangup = client.next(IaxCommand::Hangup, Millis{8000});
            ASSERT_TRUE(hangup) << c.number;
            EXPECT_EQ(*hangup->ies().u8(IeId::CauseCode),
                      static_cast<std::uint8_t>(*c.hangupCause));
        } else {
            // After 300 ms of pumping, a zero-wait next sees only what has already arrived.
            client.pump(Millis{300});
            EXPECT_FALSE(client.next(ControlCommand::Answer, Millis{0})) << "ring never answers";
            client.send(dialog, IaxCommand::Hangup);
        }
        client.close(dialog);
    }
}

TEST_F(CallTest, ToneIsOneKilohertzAndPausesWhileQuelched)
{
    Dialog& dialog = client.open(peer->port());
    ASSERT_TRUE(callPbx(client, dialog, "tone")->is(IaxCommand::Accept));
    ASSERT_TRUE(client.next(ControlCommand::Answer));
    for (int i = 0; i < 10; ++i) {
        const auto voice = client.next(isVoice);
        ASSERT_TRUE(voice);
        ASSERT_EQ(voice->payload.size(), 160U);
        // 40 crossings per 160-sample frame is 1 kHz; see zeroCrossings.
        EXPECT_NEAR(zeroCrossings(voice->payload), 40, 2);
    }
    client.send(dialog, IaxCommand::Quelch);
    ASSERT_TRUE(events().waitFor(eventOf("quelch"), kWait));
    // Drains the frames that were sent before the quelch took effect. Only the following 200 ms
    // must then be silent.
    client.pump(Millis{60}); // frames already on their way
    while (client.next(isVoice, Millis{0})) {
    }
    client.pump(Millis{200});
    EXPECT_FALSE(client.next(isVoice, Millis{0})) << "voice while quelched";
    client.send(dialog, IaxCommand::Unquelch);
    // Unquelch must restart the voice stream.
    EXPECT_TRUE(client.next(isVoice));
}

TEST_F(CallTest, CallEndsWhenTheClientVanishes)
{
    // The peer is torn down so that it restarts with the shorter ping and retry settings.
    peer.reset();
    config.pingInterval = Millis{100};
    config.retransmit.firstRetry = Millis{50};
    // A first retry of 50 ms and two retries let the PBX give up on the client within the 5 s wait
    // below.
    config.retransmit.maxRetries = 2;
    startPeer();
    {
        // The client is destroyed at the end of this scope and stops answering, so the PBX must
        // notice on its own.
        WireClient vanishing;
        Dialog& dialog = vanishing.open(peer->port());
        ASSERT_TRUE(callPbx(vanishing, dialog, "echo")->is(IaxCommand::Accept));
    }
    const auto timeout = events().waitFor(callState("timeout"), Millis{5000});
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->text("number"), "echo");
}

} // namespace
} // namespace iax2::testpeer
