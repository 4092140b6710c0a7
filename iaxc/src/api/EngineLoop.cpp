// The engine's work on the processing thread: sessions start here and report back here.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "api/Engine.h"

namespace iax2 {
namespace {

// While a freed line still delivers its HANGUP, look at it this often.
constexpr Millis kReapInterval{200};

void copyText(char (&out)[IAXC_EVENT_BUFSIZ], std::string_view text)
{
    const std::size_t length = std::min(text.size(), sizeof out - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// A timeout, and any reply not listed, maps to the timeout code.
int replyCode(RegistrationReply reply)
{
    switch (reply) {
    case RegistrationReply::Accepted:
        return IAXC_REGISTRATION_REPLY_ACK;
    case RegistrationReply::Rejected:
        return IAXC_REGISTRATION_REPLY_REJ;
    case RegistrationReply::TimedOut:
        break;
    }
    return IAXC_REGISTRATION_REPLY_TIMEOUT;
}

} // namespace

// Without a sink, events are dropped; called only on the loop thread, so the sink sees them in
// order.
void Engine::emit(const iaxc_event& event)
{
    if (m_sink) {
        m_sink(event);
    }
}

// Without a socket the registration is never stored and a timeout is reported at once. Otherwise
// the server is admitted by the source filter so its frames reach us.
void Engine::startRegistration(int id, Account account)
{
    if (!m_transport) {
        onRegistration(id, RegistrationReply::TimedOut); // no socket: nothing can answer
        return;
    }
    m_filter.allow(account.server);
    auto registration = std::make_unique<Registration>(
        *m_transport, m_clock, std::move(account), m_options.registration,
        [this, id](RegistrationReply reply) { onRegistration(id, reply); });
    Registration& started = *registration;
    // Stored before start(), so a reply delivered during start, whose handler calls rearm, already
    // counts this registration's deadline.
    m_registrations[id] = std::move(registration);
    started.start();
}

// An unknown id is ignored. The registration moves to m_releasing so it keeps running until the
// release is finished; reap then drops it.
void Engine::releaseRegistration(int id)
{
    const auto found = m_registrations.find(id);
    if (found == m_registrations.end()) {
        return;
    }
    m_filter.remove(found->second->server());
    found->second->release();
    m_releasing.push_back(std::move(found->second));
    m_registrations.erase(found);
}

void Engine::onRegistration(int id, RegistrationReply reply)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_REGISTRATION;
    event.ev.reg.id = id;
    event.ev.reg.reply = replyCode(reply);
    // The message count is always reported as -1.
    event.ev.reg.msgcount = -1;
    emit(event);
    // The registration's next deadline has changed, so the tick timer is recomputed.
    rearm();
}

// Without a socket the reserved line is handed back and a STATE event for it is emitted with every
// other field zeroed.
void Engine::startCall(int line, CallTarget target)
{
    if (!m_transport) {
        freeLine(line); // no socket: the line was never in use
        iaxc_event event{};
        event.type = IAXC_EVENT_STATE;
        event.ev.call.callNo = line;
        emit(event);
        return;
    }
    auto& slot = m_lines[static_cast<std::size_t>(line)];
    slot = std::make_unique<Call>(*m_transport, m_clock, observer(), line, m_media, m_options.call);
    m_filter.allow(target.peer);
    slot->dial(target);
}

// Free closes the audio and parks the Call in m_ending, since it is still inside its own callback.
// Only a Call that sits in its line is moved, which skips busy refusals (they never occupy one).
void Engine::onCallState(Call& call)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_STATE;
    event.ev.call.callNo = call.line();
    event.ev.call.state = call.state();
    copyText(event.ev.call.remote, call.remote());
    copyText(event.ev.call.local, call.local());
    event.ev.call.format = call.format();
    if ((call.state() & callstate::kComplete) != 0) {
        openAudio(call);
    }
    if (call.state() == callstate::kFree) {
        closeAudio(call.line());
        auto& slot = m_lines[static_cast<std::size_t>(call.line())];
        if (slot.get() == &call) {
            m_ending.push_back(std::move(slot)); // destroyed later, never inside its own callback
            freeLine(call.line());
        }
        int selected = call.line();
        // Clears the selection only if it still points at this line; a selection of another line
        // is left alone.
        m_selected.compare_exchange_strong(selected, -1);
    }
    // Emitted after the line is released, so the sink may place a new call on it at once.
    emit(event);
    rearm();
}

void Engine::onDtmf(Call& call, char digit)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_DTMF;
    event.ev.dtmf.callNo = call.line();
    event.ev.dtmf.digit = digit;
    emit(event);
}

// Only an IAX NEW from an admitted source opens a dialog. The returned listener receives the
// frames that follow.
DialogListener* Engine::onUnsolicited(const PeerAddress& from, const FullFrameView& frame)
{
    const bool isNew = frame.header.type == FrameType::Iax &&
                       frame.header.subclass == static_cast<std::uint64_t>(IaxCommand::New);
    if (!isNew || !m_filter.admits(from)) {
        return nullptr; // unanswered: a scanner learns nothing
    }
    const int line = reserveLine();
    // With no free line, a line-less Call refuses with UserBusy and waits in m_ending until that
    // exchange finishes.
    if (line < 0) {
        auto busy = std::make_unique<Call>(*m_transport, m_clock, observer(), line, m_media,
                                           m_options.call);
        busy->refuseIncoming(CauseCode::UserBusy);
        m_ending.push_back(std::move(busy));
        rearm();
        return &m_ending.back()->incomingListener();
    }
    auto& slot = m_lines[static_cast<std::size_t>(line)];
    slot = std::make_unique<Call>(*m_transport, m_clock, observer(), line, m_media, m_options.call);
    rearm(); // looks at the new line soon, in case it is refused without ever ringing
    return &slot->incomingListener();
}

// Calls are only asked to hang up; each one leaves its line through onCallState when it reaches
// Free. Registrations all move to m_releasing.
void Engine::endAll()
{
    for (auto& call : m_lines) {
        if (call) {
            call->hangUp();
        }
    }
    for (auto& [id, registration] : m_registrations) {
        registration->release();
        m_releasing.push_back(std::move(registration));
    }
    m_registrations.clear();
}

// Drives every timer first, then reaps what finished, then sets the next wake-up.
void Engine::tick()
{
    const Millis now = m_clock.now();
    for (auto& [id, registration] : m_registrations) {
        registration->onTick(now);
    }
    for (auto& call : m_lines) {
        if (call) {
            call->onTick(now);
        }
    }
    reap();
    rearm();
}

// Needs both Free and finished, so a call still delivering its last frames keeps its line.
void Engine::reap()
{
    for (std::size_t line = 0; line < m_lines.size(); ++line) {
        auto& call = m_lines[line];
        if (call && call->state() == callstate::kFree && call->finished()) {
            call.reset(); // an offered call we refused before it was ever shown
            freeLine(static_cast<int>(line));
        }
    }
    std::erase_if(m_ending, [](const auto& call) { return call->finished(); });
    std::erase_if(m_releasing, [](const auto& registration) { return registration->finished(); });
}

// The timer is set to the earliest deadline. Free lines and anything ending or releasing are
// polled every 200 ms. When nothing is due the timer is disarmed, and the loop then waits for I/O
// or a command.
void Engine::rearm()
{
    std::optional<Millis> earliest;
    const auto consider = [&earliest](std::optional<Millis> due) {
        if (due && (!earliest || *due < *earliest)) {
            earliest = due;
        }
    };
    for (const auto& [id, registration] : m_registrations) {
        consider(registration->nextDeadline());
    }
    for (const auto& call : m_lines) {
        if (call) {
            consider(call->state() == callstate::kFree ? m_clock.now() + kReapInterval
                                                       : call->nextDeadline());
        }
    }
    if (!m_ending.empty() || !m_releasing.empty()) {
        consider(m_clock.now() + kReapInterval);
    }
    if (earliest) {
        m_loop.arm(m_tickTimer, *earliest);
    } else {
        m_loop.disarm(m_tickTimer);
    }
}

} // namespace iax2
