/*
 * Runs one client session. start sets the audio files, the accept policy, the registration, the
 * local port and the processing thread. run then pops queued library events one at a time and
 * wakes at the nearest deadline, which is the overall timeout or a pending hold, unhold or hang-up
 * timer of the call. Each event is printed and then routed: a registration ack places the
 * configured call once, and call-state events track the one call this run follows. finish keeps
 * only the first status. windDown then hangs up any live call, waits briefly for that to be
 * reported, and unregisters.
 */
#include "CliRun.h"

#include "JsonLine.h"

#include <cstdio>

namespace iaxcli {
namespace {

using Seconds = std::chrono::duration<double>;

// How long winding down waits for the hang-up to be reported.
constexpr auto kHangupGrace = std::chrono::seconds(2);
// Without --timeout the run lasts until a signal; the main loop still wakes this often.
constexpr auto kIdleWake = std::chrono::seconds(60);

void log(const std::string& message)
{
    // Kept off stdout so that a script reading stdout sees nothing but JSON lines.
    std::fprintf(stderr, "iaxc-cli: %s\n", message.c_str());
}

void print(const iaxc_event& event)
{
    // jsonLine yields a line only for registration, state and audio events, so DTMF is logged
    // instead and every other event type prints nothing.
    if (auto line = jsonLine(event)) {
        std::fprintf(stdout, "%s\n", line->c_str());
        // Each line is flushed so a process reading a pipe sees it at once rather than when the
        // buffer fills.
        std::fflush(stdout);
    } else if (event.type == IAXC_EVENT_DTMF) {
        log(std::string("DTMF received in call ") + std::to_string(event.ev.dtmf.callNo) + ": " +
            event.ev.dtmf.digit);
    }
}

EventQueue::Clock::duration toDuration(double seconds)
{
    // duration_cast truncates toward zero at the clock's tick size.
    return std::chrono::duration_cast<EventQueue::Clock::duration>(Seconds(seconds));
}

} // namespace

CliRun::CliRun(const CliOptions& options, EventQueue& events, std::function<bool()> stopRequested)
    : m_options(options), m_events(events), m_stopRequested(std::move(stopRequested))
{
}

int CliRun::run()
{
    // Taken before start, so the timeout also covers setup and registration.
    m_start = Clock::now();
    // A failed start returns 1 at once and never reaches windDown.
    if (!start()) {
        return 1;
    }
    while (!m_status) {
        // Returns empty when the deadline passes or the signal watcher interrupts the wait.
        auto event = m_events.popUntil(nextDeadline());
        // The stop check comes before handling, so an event popped on the same wake-up is dropped.
        if (m_stopRequested()) {
            log("stopping on signal");
            finish(0);
            break;
        }
        if (event) {
            handle(*event);
        }
        // Checked on every pass, not only on an empty pop, so a steady stream of events cannot
        // postpone the timeout.
        if (m_options.timeout && Clock::now() >= m_start + toDuration(*m_options.timeout)) {
            log("timeout reached");
            finish(0);
        }
        // Fires timers whose deadline woke the loop; timers due at answer time already fired in
        // onAnswered.
        fireCallTimers();
    }
    windDown();
    return *m_status;
}

bool CliRun::start()
{
    // Either file may be given alone; an empty name passes nullptr for that side.
    if (!m_options.playFile.empty() || !m_options.recordFile.empty()) {
        const char* play = m_options.playFile.empty() ? nullptr : m_options.playFile.c_str();
        const char* record = m_options.recordFile.empty() ? nullptr : m_options.recordFile.c_str();
        if (iaxc_set_audio_files(play, record) != 0) {
            log("cannot use the audio files");
            return false;
        }
    }
    iaxc_set_accept_from_any(m_options.acceptFromAny ? 1 : 0);
    if (m_options.registers()) {
        m_registrationId = iaxc_register(m_options.user.c_str(), m_options.password.c_str(),
                                         m_options.server.c_str());
        // An id of 0 means failure here, and elsewhere it also means "no registration" to handle
        // and windDown.
        if (m_registrationId == 0) {
            log("cannot register with '" + m_options.server + "' (bad address?)");
            return false;
        }
    }
    // Set before the processing thread starts.
    iaxc_set_preferred_source_udp_port(m_options.localPort);
    if (iaxc_start_processing_thread() != 0) {
        log("cannot start the processing thread");
        return false;
    }
    return true;
}

void CliRun::handle(const iaxc_event& event)
{
    // Every event is printed, including those for other calls and registrations.
    print(event);
    if (event.type == IAXC_EVENT_REGISTRATION && event.ev.reg.id == m_registrationId) {
        onRegistration(event.ev.reg);
    } else if (event.type == IAXC_EVENT_STATE) {
        onCallState(event.ev.call);
    }
}

void CliRun::onRegistration(const iaxc_ev_registration& reg)
{
    // A non-ack before any ack ends the run with 1. After one ack has been seen, it is a failed
    // refresh and is ignored.
    if (reg.reply != IAXC_REGISTRATION_REPLY_ACK) {
        if (!m_registered) {
            log("registration failed");
            finish(1);
        }
        return; // a failed refresh: the library retries
    }
    m_registered = true;
    // m_callPlaced stops each refresh ack from placing another call. With no registration, this
    // run never places a call.
    if (m_options.callNumber.empty() || m_callPlaced) {
        return;
    }
    m_callPlaced = true;
    const int number = iaxc_call(m_options.dialString().c_str());
    if (number < 0) {
        log("the call to " + m_options.callNumber + " could not be placed");
        finish(1);
        return;
    }
    // answeredAt stays empty until a COMPLETE state arrives for this call number.
    m_call = Call{};
    m_call->number = number;
    m_call->outgoing = true;
}

void CliRun::onCallState(const iaxc_ev_call_state& state)
{
    // state is a bit set: ringing without the outgoing bit means an incoming call is ringing.
    const bool incomingRinging = (state.state & IAXC_CALL_STATE_RINGING) != 0 &&
                                 (state.state & IAXC_CALL_STATE_OUTGOING) == 0;
    // Only an incoming call that arrives while none is tracked is answered; later calls fall to
    // the number check below.
    if (!m_call && incomingRinging && m_options.answer) {
        m_call = Call{};
        m_call->number = state.callNo;
        // Selected first so that audio goes to the call being answered.
        iaxc_select_call(state.callNo);
        iaxc_answer_call(state.callNo);
        return;
    }
    if (!m_call || m_call->number != state.callNo) {
        return;
    }
    // answeredAt is set once, so onAnswered, and with it the DTMF digits, runs once even if
    // COMPLETE repeats.
    if ((state.state & IAXC_CALL_STATE_COMPLETE) != 0 && !m_call->answeredAt) {
        m_call->answeredAt = Clock::now();
        onAnswered();
    }
    // FREE is compared with the whole state. Only an outgoing call sets the status (0 if answered,
    // 1 if not); after an incoming call ends the run goes on and may answer another call.
    if (state.state == IAXC_CALL_STATE_FREE) {
        const bool outgoing = m_call->outgoing;
        const bool answered = m_call->answeredAt.has_value();
        m_call.reset();
        if (outgoing) {
            log(answered ? "call ended" : "call ended without an answer");
            finish(answered ? 0 : 1);
        }
    }
}

void CliRun::onAnswered()
{
    // iaxc_send_dtmf takes no call number, so the call is selected first.
    iaxc_select_call(m_call->number);
    for (char digit : m_options.dtmf) {
        iaxc_send_dtmf(digit);
    }
    fireCallTimers(); // zero-second timers fire at once
}

std::optional<CliRun::Clock::time_point>
CliRun::afterAnswer(const std::optional<double>& seconds) const
{
    // Timers count from the answer: holdAfter 5 with the answer at T gives T + 5 s; no option or
    // no answer gives nothing.
    if (!seconds || !m_call || !m_call->answeredAt) {
        return std::nullopt;
    }
    return *m_call->answeredAt + toDuration(*seconds);
}

void CliRun::fireCallTimers()
{
    if (!m_call || !m_call->answeredAt) {
        return;
    }
    const auto now = Clock::now();
    // The done flags make each timer fire at most once per call.
    const auto due = [&](const std::optional<double>& seconds, bool done) {
        const auto at = afterAnswer(seconds);
        return !done && at && now >= *at;
    };
    // Checked in hold, unhold, hang-up order, so with hold 0 and unhold 0 both fire in one pass
    // and the call ends unheld.
    if (due(m_options.holdAfter, m_call->held)) {
        m_call->held = true;
        iaxc_quelch(m_call->number, 1);
    }
    if (due(m_options.unholdAfter, m_call->unheld)) {
        m_call->unheld = true;
        iaxc_unquelch(m_call->number);
    }
    if (due(m_options.hangupAfter, m_call->hungUp)) {
        m_call->hungUp = true;
        // The FREE state that follows this comes through onCallState and clears m_call.
        iaxc_reject_call_number(m_call->number);
    }
}

CliRun::Clock::time_point CliRun::nextDeadline() const
{
    // With no timeout and no pending timer, the loop still wakes after kIdleWake. Otherwise the
    // earliest time wins, and a time already past makes the wait return at once.
    auto deadline = Clock::now() + kIdleWake;
    const auto consider = [&](std::optional<Clock::time_point> at) {
        if (at && *at < deadline) {
            deadline = *at;
        }
    };
    if (m_options.timeout) {
        consider(m_start + toDuration(*m_options.timeout));
    }
    if (m_call) {
        // Fired timers are skipped; otherwise their past times would keep the wait returning at
        // once and the loop would spin.
        if (!m_call->held) {
            consider(afterAnswer(m_options.holdAfter));
        }
        if (!m_call->unheld) {
            consider(afterAnswer(m_options.unholdAfter));
        }
        if (!m_call->hungUp) {
            consider(afterAnswer(m_options.hangupAfter));
        }
    }
    return deadline;
}

void CliRun::finish(int status)
{
    // The first status wins: a registration failure (1) followed by a timeout (0) still exits with
    // 1.
    if (!m_status) {
        m_status = status;
    }
}

void CliRun::windDown()
{
    if (m_call) {
        // The hang-up is sent and events are handled until the FREE state clears m_call, or until
        // the grace period passes or an interrupt returns nothing.
        iaxc_reject_call_number(m_call->number);
        const auto until = Clock::now() + kHangupGrace;
        while (m_call) {
            auto event = m_events.popUntil(until);
            if (!event) {
                break;
            }
            handle(*event);
        }
    }
    // Skipped when no registration was made or it failed.
    if (m_registrationId != 0) {
        iaxc_unregister(m_registrationId);
    }
}

} // namespace iaxcli
