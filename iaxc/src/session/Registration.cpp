/*
 * Runs one account's registration as a small phase machine. Each request opens a fresh dialog with
 * a fresh call token and sends REGREQ, or REGREL while releasing. Replies come back through the
 * DialogListener callbacks onFrame and onTimeout. Every outcome passes through finish, which
 * closes the dialog, sets the next phase and reports, except while releasing, where it ends in
 * Done silently. Renewal and retry times live in m_due; the owner reads it through nextDeadline
 * and calls onTick, which restarts the request once it is due.
 */
#include "session/Registration.h"

#include "session/Md5Auth.h"

#include <algorithm>

namespace iax2 {
namespace {

// Servers grant 60 s when REGACK names no refresh.
constexpr std::chrono::seconds kDefaultRefresh{60};
// Renew at five sixths of the granted time, but never in a tight loop.
constexpr Millis kMinRenew{1000};

Millis renewAfter(std::chrono::seconds granted)
{
    // A 60 s grant renews after 50 s; a 1 s grant would give 833 ms, which is raised to 1000 ms.
    return std::max(Millis{granted} * 5 / 6, kMinRenew);
}

} // namespace

Registration::Registration(Transport& transport, const Clock& clock, Account account,
                           RegistrationTiming timing, Report report)
    : m_transport(transport), m_clock(clock), m_account(std::move(account)), m_timing(timing),
      m_report(std::move(report))
{
}

Registration::~Registration()
{
    // This object is the listener the dialog was opened with, so its dialog is closed before the
    // object goes away.
    closeDialog();
}

Millis Registration::now() const
{
    return m_clock.now();
}

void Registration::start()
{
    m_phase = Phase::Requesting;
    openRequest();
}

void Registration::release()
{
    // A repeated release does nothing; releasing from Idle or Rejected still opens a dialog and
    // sends REGREL.
    if (m_phase == Phase::Releasing || m_phase == Phase::Done) {
        return;
    }
    m_phase = Phase::Releasing;
    openRequest();
}

void Registration::onTick(Millis now)
{
    // Only Registered and Waiting restart when the time comes; a due time reached in any other
    // phase is just dropped.
    if (!m_due || *m_due > now) {
        return;
    }
    m_due.reset();
    if (m_phase == Phase::Registered || m_phase == Phase::Waiting) {
        start();
    }
}

IaxCommand Registration::requestCommand() const
{
    return m_phase == Phase::Releasing ? IaxCommand::RegRel : IaxCommand::RegReq;
}

void Registration::openRequest()
{
    // Every request starts from nothing: the old dialog is closed, any pending renewal or retry is
    // dropped, and the token and its round count are reset.
    closeDialog();
    m_due.reset();
    m_token = CallToken{};
    auto opened = m_transport.openDialog(m_account.server, *this);
    if (!opened) {
        // While releasing, finish turns this into Done rather than a retry.
        finish(RegistrationReply::TimedOut); // no call number free: as good as no answer
        return;
    }
    m_dialog = opened.value();
    sendRequest(std::nullopt);
}

void Registration::sendRequest(const std::optional<std::string>& md5)
{
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addString(IeId::Username, m_account.user);
    // Only REGREQ asks for a refresh, the configured seconds cut to 16 bits; REGREL carries none.
    if (requestCommand() == IaxCommand::RegReq) {
        ies.addU16(IeId::Refresh, static_cast<std::uint16_t>(m_timing.requestedRefresh.count()));
    }
    if (md5) {
        ies.addString(IeId::Md5Result, *md5);
    }
    m_token.addTo(ies);
    [[maybe_unused]] const bool sent = sendIax(*m_dialog, requestCommand(), ies);
}

void Registration::onFrame(Dialog& dialog, const InboundFrame& frame)
{
    // Frames from a dialog this registration no longer owns, and frames that are not IAX commands,
    // are ignored.
    if (&dialog != m_dialog || frame.type != FrameType::Iax) {
        return;
    }
    switch (static_cast<IaxCommand>(frame.subclass)) {
    case IaxCommand::CallToken:
        // The token is resent on a restarted dialog without an MD5 answer; the server challenges
        // again if it wants one.
        if (m_token.restartWith(m_transport, dialog, frame)) {
            sendRequest(std::nullopt);
        } else {
            finish(RegistrationReply::Rejected);
        }
        break;
    case IaxCommand::RegAuth:
        onChallenge(frame);
        break;
    case IaxCommand::RegAck:
        onAccepted(frame);
        break;
    case IaxCommand::RegRej:
        // An empty REGREJ drops the token and starts over; once rounds run out, or for a REGREJ
        // with IEs, registration stays rejected.
        if (m_token.restartAfterRefusal(m_transport, dialog, frame)) {
            sendRequest(std::nullopt);
        } else {
            finish(RegistrationReply::Rejected);
        }
        break;
    default:
        break;
    }
}

void Registration::onChallenge(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    // A payload that does not parse counts as missing IEs, so it ends in rejection like a
    // challenge without MD5.
    const auto methods =
        ies ? ies->u16(IeId::AuthMethods) : Result<std::uint16_t>{Error::IeMissing};
    const auto challenge =
        ies ? ies->string(IeId::Challenge) : Result<std::string_view>{Error::IeMissing};
    std::optional<std::string> answer;
    if (methods && challenge) {
        answer = answerChallenge(*methods, *challenge, m_account.secret);
    }
    if (!answer) {
        finish(RegistrationReply::Rejected); // plaintext only, or a malformed challenge
        return;
    }
    sendRequest(answer);
}

void Registration::onAccepted(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    const auto refresh = ies ? ies->u16(IeId::Refresh) : Result<std::uint16_t>{Error::IeMissing};
    // A missing or zero refresh falls back to 60 s.
    const std::chrono::seconds granted =
        refresh && *refresh > 0 ? std::chrono::seconds{*refresh} : kDefaultRefresh;
    // Only an accepted REGREQ schedules a renewal; a REGACK while releasing just ends in Done
    // through finish.
    if (m_phase == Phase::Requesting) {
        m_due = now() + renewAfter(granted); // before the report, which arms the engine's timer
    }
    finish(RegistrationReply::Accepted);
}

void Registration::onTimeout(Dialog& dialog)
{
    if (&dialog != m_dialog) {
        return;
    }
    finish(RegistrationReply::TimedOut);
}

void Registration::finish(RegistrationReply reply)
{
    closeDialog();
    // Releasing ends in Done whatever the reply, and the owner learns of it through finished()
    // instead of a report.
    if (m_phase == Phase::Releasing) {
        m_phase = Phase::Done;
        return;
    }
    switch (reply) {
    case RegistrationReply::Accepted:
        m_phase = Phase::Registered;
        break;
    case RegistrationReply::Rejected:
        m_phase = Phase::Rejected;
        break;
    case RegistrationReply::TimedOut:
        m_phase = Phase::Waiting;
        // Rejected sets no due time, so it stays rejected, while a timeout retries after
        // retryAfterTimeout, 20 s by default.
        m_due = now() + m_timing.retryAfterTimeout;
        break;
    }
    // The phase and due time are updated before the callback runs, so the owner already sees the
    // new state and deadline.
    m_report(reply);
}

void Registration::closeDialog()
{
    if (m_dialog != nullptr) {
        m_transport.closeDialog(*m_dialog);
        m_dialog = nullptr;
    }
}

} // namespace iax2
