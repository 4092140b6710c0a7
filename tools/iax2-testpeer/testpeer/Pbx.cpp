/*
 * Ties the test PBX to the transport and the event loop. An unsolicited frame that opens a dialog
 * (NEW, REGREQ, REGREL) must carry a valid call token; once admitted, it gets an IncomingCall or a
 * RegistrationSession owned in m_sessions. originate queues calls to users, which start once due
 * and registered, or once the registration wait runs out. One loop timer tracks the earliest
 * session deadline, registration expiry and origination time. changed() coalesces cleanup into a
 * single posted housekeeping pass.
 */
#include "testpeer/Pbx.h"

#include <algorithm>

#include "protocol/IeList.h"
#include "testpeer/FrameOut.h"
#include "testpeer/IncomingCall.h"
#include "testpeer/OutgoingCall.h"
#include "testpeer/RegistrationSession.h"

namespace iax2::testpeer {
namespace {

bool opensDialog(IaxCommand command)
{
    return command == IaxCommand::New || command == IaxCommand::RegReq ||
           command == IaxCommand::RegRel;
}

// The reject a client gets for a missing or stale token: no IEs, which tells it to ask for one.
IaxCommand tokenRejectFor(IaxCommand command)
{
    // REGREQ and REGREL are both refused with REGREJ.
    return command == IaxCommand::New ? IaxCommand::Reject : IaxCommand::RegRej;
}

} // namespace

Pbx::Pbx(EventLoop& loop, Transport& transport, DatagramSender& out, const PeerConfig& config,
         EventLog& log)
    : m_loop(loop), m_out(out), m_log(log),
      m_context(config, transport, log, loop.clock(), [this] { changed(); }),
      m_tokens(config.tokenLifetime), m_timer(loop.addTimer([this] { onTimer(); }))
{
    // Pbx now gets frames for calls no dialog knows; the destructor clears this before members are
    // destroyed.
    transport.setUnsolicitedHandler(this);
}

Pbx::~Pbx()
{
    m_context.transport().setUnsolicitedHandler(nullptr);
    m_loop.disarm(m_timer);
}

DialogListener* Pbx::onUnsolicited(const PeerAddress& from, const FullFrameView& frame)
{
    if (frame.header.type != FrameType::Iax) {
        return nullptr;
    }
    const auto command = static_cast<IaxCommand>(frame.header.subclass);
    // Other frame types, commands that open nothing and failed token checks return nullptr, so the
    // transport gets no listener.
    if (!opensDialog(command) || !admit(from, frame, command)) {
        return nullptr;
    }
    auto session = sessionFor(command);
    DialogListener* listener = session.get();
    m_sessions.push_back(std::move(session));
    changed(); // a session the transport could not give a dialog is dropped again
    return listener;
}

bool Pbx::admit(const PeerAddress& from, const FullFrameView& frame, IaxCommand command)
{
    const auto ies = IeList::parse(frame.payload);
    const auto token =
        ies ? ies->raw(IeId::CallToken) : Result<std::span<const std::uint8_t>>(Error::IeOverrun);
    const Millis now = m_context.now();
    // An empty token IE asks for a token: a new one is sent back statelessly and no session is
    // created.
    if (token && token->empty()) {
        const std::string issued = m_tokens.issue(from, now);
        sendStateless(m_out, from, frame.header, IaxCommand::CallToken, [&](IeWriter& out) {
            out.addBytes(
                IeId::CallToken,
                std::span(reinterpret_cast<const std::uint8_t*>(issued.data()), issued.size()));
        });
        return false;
    }
    if (token && m_tokens.verify(
                     std::string_view(reinterpret_cast<const char*>(token->data()), token->size()),
                     from, now)) {
        return true;
    }
    // A malformed payload or an absent token IE is logged as "missing"; a present token that fails
    // verify is logged as "invalid".
    m_log.add(PeerEvent("token-refused")
                  .text("address", from.toString())
                  .text("reason", token ? "invalid" : "missing"));
    sendStateless(m_out, from, frame.header, tokenRejectFor(command));
    return false;
}

std::unique_ptr<PeerSession> Pbx::sessionFor(IaxCommand command)
{
    if (command == IaxCommand::New) {
        return std::make_unique<IncomingCall>(m_context);
    }
    return std::make_unique<RegistrationSession>(m_context);
}

void Pbx::originate(const std::string& user, const std::string& extension, Millis after)
{
    const auto parsed = parseExtension(extension);
    if (!parsed) {
        m_log.add(
            PeerEvent("originate-failed").text("user", user).text("reason", "unknown-extension"));
        return;
    }
    // With now at 1000, after at 2000 and registrationWait at 30000, the call is due at 3000 and
    // gives up at 33000.
    const Millis due = m_context.now() + after;
    m_originations.push_back(
        Origination{user, *parsed, due, due + m_context.config().registrationWait});
    // Rearming makes the timer fire no later than the new due time.
    rearm();
}

void Pbx::startOrigination(const Origination& origination)
{
    const auto failed = [&](std::string_view reason) {
        m_log.add(
            PeerEvent("originate-failed").text("user", origination.user).text("reason", reason));
    };
    // The user is looked up again at start, because the registration may have expired since.
    const auto address = m_context.registry().find(origination.user, m_context.now());
    if (!address) {
        failed("not-registered");
        return;
    }
    auto call = std::make_unique<OutgoingCall>(m_context, origination.user, origination.extension);
    // The call is passed as listener before ownership moves. On failure it is destroyed at the end
    // of this scope with no dialog attached.
    auto dialog = m_context.transport().openDialog(*address, *call);
    if (!dialog) {
        failed("no-call-number");
        return;
    }
    call->start(*dialog.value());
    m_sessions.push_back(std::move(call));
}

void Pbx::changed()
{
    // Any number of changes within one loop turn post only one housekeeping pass.
    if (m_housekeepingPosted) {
        return;
    }
    m_housekeepingPosted = true;
    m_loop.post([this] { housekeeping(); });
}

void Pbx::housekeeping()
{
    // The flag is reset first, so a change made during this pass posts another one.
    m_housekeepingPosted = false;
    std::erase_if(m_sessions, [](const std::unique_ptr<PeerSession>& session) {
        // Sessions that have finished, or whose dialog was never given or is gone, are destroyed
        // here.
        return session->finished() || !session->attached();
    });
    processOriginations(m_context.now());
    rearm();
}

void Pbx::processOriginations(Millis now)
{
    std::vector<Origination> ready;
    std::erase_if(m_originations, [&](const Origination& origination) {
        const bool waiting =
            origination.due > now ||
            (!m_context.registry().find(origination.user, now) && now < origination.giveUpAt);
        if (!waiting) {
            ready.push_back(origination);
        }
        return !waiting;
    });
    // They start only after the erase, so m_originations is settled before any session or event is
    // created.
    for (const Origination& origination : ready) {
        startOrigination(origination);
    }
}

void Pbx::onTimer()
{
    const Millis now = m_context.now();
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        const auto due = m_sessions[i]->nextDue();
        if (due && *due <= now) {
            // Only sessions whose own due time has passed are run.
            m_sessions[i]->onDue(now);
        }
    }
    for (const std::string& user : m_context.registry().expire(now)) {
        m_log.add(PeerEvent("registration-expired").text("user", user));
    }
    // housekeeping then drops finished sessions, starts due originations and rearms the timer.
    housekeeping();
}

void Pbx::rearm()
{
    std::optional<Millis> earliest = m_context.registry().nextExpiry();
    const auto consider = [&earliest](std::optional<Millis> due) {
        if (due && (!earliest || *due < *earliest)) {
            earliest = due;
        }
    };
    for (const auto& session : m_sessions) {
        consider(session->nextDue());
    }
    for (const Origination& origination : m_originations) {
        // A pending origination wakes the timer at its due time, and afterwards at its giveUpAt.
        consider(origination.due > m_context.now() ? origination.due : origination.giveUpAt);
    }
    if (earliest) {
        m_loop.arm(m_timer, *earliest);
    } else {
        // With nothing pending, the timer is turned off.
        m_loop.disarm(m_timer);
    }
}

} // namespace iax2::testpeer
