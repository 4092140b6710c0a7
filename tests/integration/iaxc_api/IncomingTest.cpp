// Calls offered to the client by a peer played frame by frame.
#include "ClientFixture.h"
#include "RawPeer.h"
#include "protocol/IeList.h"

namespace iax2::testing {
namespace {

// Both bits are expected together in the state event of an offered call that waits for an answer.
constexpr int kRinging = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING;

// IEs of a NEW from "555" to "100" that offers only ulaw; the tests read these numbers back as the
// remote and local party of the ringing event.
std::vector<std::uint8_t> newCallIes()
{
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addU16(IeId::Version, kProtocolVersion)
        .addString(IeId::CallingNumber, "555")
        .addString(IeId::CalledNumber, "100")
        .addCapability(static_cast<std::uint64_t>(MediaFormat::Ulaw))
        .addFormat(static_cast<std::uint64_t>(MediaFormat::Ulaw));
    // The bytes are copied out into the returned vector, so the result does not depend on the
    // local buffer.
    return {ies.bytes().begin(), ies.bytes().end()};
}

class Incoming : public ClientFixture
{
protected:
    // An empty override means the fixture's own SetUp does not run here, so no PBX starts and each
    // test starts its engine itself.
    void SetUp() override {} // no PBX: the peers here are raw sockets

    void startOpen(int lines = 2)
    {
        EngineOptions options = fastOptions(lines);
        // Without this flag the engine drops a NEW from an address it has never dealt with, as
        // StrangerIsIgnoredByDefault shows.
        options.acceptFromAny = true;
        startEngine(options);
    }

    [[nodiscard]] PeerAddress client() const
    {
        return *PeerAddress::fromLiteral("127.0.0.1", m_engine->localPort());
    }

    // Offers a call from `raw` and returns the dialog playing the caller.
    RawDialog offer(RawPeer& raw)
    {
        // A fresh dialog, so the NEW goes out with oseqno 0 and the client's ACK and later frames
        // are counted from there.
        RawDialog dialog(raw, client());
        dialog.send(FrameType::Iax, static_cast<std::uint8_t>(IaxCommand::New), newCallIes());
        return dialog;
    }

    RawPeer m_caller;
};

TEST_F(Incoming, StrangerIsIgnoredByDefault)
{
    startEngine();
    offer(m_caller);
    EXPECT_FALSE(m_caller.receive(300ms)); // not even an ACK
    EXPECT_FALSE(m_events.waitFor(callState(0, kRinging), 100ms));
}

TEST_F(Incoming, AnsweredWithAcceptThenAnswer)
{
    startOpen();
    RawDialog dialog = offer(m_caller);
    const auto ringing = m_events.waitFor(callState(0, kRinging), 2s);
    ASSERT_TRUE(ringing);
    EXPECT_STREQ(ringing->ev.call.remote, "555");
    EXPECT_STREQ(ringing->ev.call.local, "100");

    // Accept must come before Answer: expect acknowledges and skips any fresh frame that does not
    // match, so a reversed order would leave the second wait with nothing.
    ASSERT_TRUE(m_engine->answer(0));
    const auto accept = dialog.expectIax(IaxCommand::Accept, 2s);
    ASSERT_TRUE(accept);
    EXPECT_EQ(IeList::parse(accept->payload)->format().value(),
              static_cast<std::uint64_t>(MediaFormat::Ulaw));
    EXPECT_TRUE(
        dialog.expect(FrameType::Control, static_cast<std::uint8_t>(ControlCommand::Answer), 2s));
    EXPECT_TRUE(
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_COMPLETE), 2s));

    m_engine->hangUp(0);
    EXPECT_TRUE(dialog.expectIax(IaxCommand::Hangup, 2s));
    EXPECT_TRUE(m_events.waitFor(callState(0, IAXC_CALL_STATE_FREE), 2s));
}

struct RefusalCase
{
    const char* name;
    int lines;
    bool userRejects;
    CauseCode cause;
};

TEST_F(Incoming, RefusedWithAReject)
{
    const RefusalCase cases[] = {
        {"user rejects", 1, true, CauseCode::CallRejected},
        {"every line busy", 1, false, CauseCode::UserBusy},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps events from earlier iterations, so waiting from `seen` stops the
        // first case's ringing event from satisfying the second.
        const std::size_t seen = m_events.size();
        startOpen(c.lines);
        RawPeer first;
        RawDialog ringing = offer(first);
        ASSERT_TRUE(m_events.waitFor(callState(0, kRinging), 2s, seen));
        RawPeer second;
        // When the user rejects, the ringing dialog itself receives the Reject after hangUp(0). In
        // the busy case the single line is held by the ringing call, so a NEW from a second socket
        // is refused with UserBusy.
        RawDialog refused = c.userRejects ? std::move(ringing) : offer(second);
        if (c.userRejects) {
            m_engine->hangUp(0);
        }
        const auto reject = refused.expectIax(IaxCommand::Reject, 2s);
        ASSERT_TRUE(reject);
        EXPECT_EQ(IeList::parse(reject->payload)->u8(IeId::CauseCode).value(),
                  static_cast<std::uint8_t>(c.cause));
        // Stopping the engine lets the next iteration's startOpen begin on a fresh engine.
        m_engine->stop();
    }
}

} // namespace
} // namespace iax2::testing
