// Calls between the client and the test PBX, in both directions.
#include "ClientFixture.h"

namespace iax2::testing {
namespace {

using testpeer::eventOf;

// Call states are bit masks: an active outgoing call, plus RINGING once the far end rings or
// COMPLETE once it answers.
constexpr int kOutgoing = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_OUTGOING;
constexpr int kOutgoingRinging = kOutgoing | IAXC_CALL_STATE_RINGING;
constexpr int kOutgoingAnswered = kOutgoing | IAXC_CALL_STATE_COMPLETE;

// Each test starts with the engine running and account 100 registered with the peer started by the
// base class.
class Calls : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        startEngine();
        registerAccount();
    }

    // Places a call and checks it reaches each state in turn.
    int placeThrough(const std::string& number, const std::vector<int>& states)
    {
        // The event count is taken before dialling, so the waits look only at events from this
        // call onward.
        const std::size_t seen = m_events.size();
        const int line = m_engine->call(dial(number));
        EXPECT_GE(line, 0);
        for (const int state : states) {
            // Every wait scans from seen, so the states must all appear but need not arrive in the
            // listed order.
            EXPECT_TRUE(m_events.waitFor(callState(line, state), 5s, seen))
                << number << " never reached state " << state;
        }
        return line;
    }
};

// Each test PBX extension gives a different sequence of states. Calls still up afterwards are hung
// up so the next case finds a free line.
TEST_F(Calls, OutgoingStatesPerExtension)
{
    struct Case
    {
        const char* number;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"ring", {kOutgoing, kOutgoingRinging}},
        {"echo", {kOutgoing, kOutgoingAnswered}},
        {"hangup1", {kOutgoingAnswered, IAXC_CALL_STATE_FREE}}, // the PBX hangs up
        {"busy", {kOutgoing, IAXC_CALL_STATE_FREE}},
        {"congestion", {kOutgoing, IAXC_CALL_STATE_FREE}},
    };
    for (const Case& c : cases) {
        const int line = placeThrough(c.number, c.states);
        // A case ending in FREE was already ended by the PBX, so only the other cases are hung up
        // here.
        if (c.states.back() != IAXC_CALL_STATE_FREE) {
            const std::size_t seen = m_events.size();
            m_engine->hangUp(line);
            EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 2s, seen));
        }
    }
}

TEST_F(Calls, DtmfAndHoldReachThePbxAndTheCallerHangsUp)
{
    const int line = placeThrough("echo", {kOutgoingAnswered});
    // The digit must show up at the PBX as a dtmf event with digit 4.
    m_engine->sendDtmf('4');
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("dtmf", {{"digit", "4"}}), 2s));
    // quelch(line, true) must arrive at the PBX with its moh flag true, and unquelch must arrive
    // after it. Both calls report success.
    ASSERT_TRUE(m_engine->quelch(line, true));
    const auto quelch = m_peer->events().waitFor(eventOf("quelch"), 2s);
    ASSERT_TRUE(quelch);
    EXPECT_EQ(quelch->flag("moh"), true);
    ASSERT_TRUE(m_engine->unquelch(line));
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("unquelch"), 2s));
    m_engine->hangUp(line);
    EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 2s));
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("call", {{"state", "hangup"}}), 2s));
}

TEST_F(Calls, IncomingAnsweredThenEndedByThePbx)
{
    m_peer->originate("100", "hangup1");
    const auto ringing =
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING), 5s);
    ASSERT_TRUE(ringing);
    EXPECT_STREQ(ringing->ev.call.remote, "200");
    ASSERT_TRUE(m_engine->answer(0));
    EXPECT_TRUE(
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_COMPLETE), 2s));
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("call", {{"state", "answered"}}), 2s));
    EXPECT_TRUE(m_events.waitFor(callState(0, IAXC_CALL_STATE_FREE), 5s));
}

TEST_F(Calls, IncomingRejected)
{
    m_peer->originate("100", "echo");
    ASSERT_TRUE(
        m_events.waitFor(callState(0, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING), 5s));
    // Hanging up an unanswered incoming call reaches the PBX as a rejection.
    m_engine->hangUp(0);
    EXPECT_TRUE(m_events.waitFor(callState(0, IAXC_CALL_STATE_FREE), 2s));
    EXPECT_TRUE(m_peer->events().waitFor(eventOf("call", {{"state", "rejected"}}), 2s));
}

TEST_F(Calls, PbxVanishingMidCallFreesTheLine)
{
    const int line = placeThrough("echo", {kOutgoingAnswered});
    // The peer stops replying, and the client must free the line on its own within five seconds.
    m_peer->setSilent(true);
    EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 5s));
}

} // namespace
} // namespace iax2::testing
