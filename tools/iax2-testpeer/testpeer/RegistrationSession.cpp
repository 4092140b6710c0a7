/*
 * Runs the registrar's MD5 exchange for one dialog. A request without an answer is challenged, and
 * one with an answer is checked against the configured account. The result is a REGACK, a REGREJ,
 * or a drop when no answer comes. Each outcome logs one event and ends the session. The challenge,
 * the challenged user and the requested command persist between frames.
 */
#include "testpeer/RegistrationSession.h"

#include <algorithm>

#include "session/IaxFrames.h"
#include "session/Md5Auth.h"
#include "testpeer/Digest.h"
#include "testpeer/FrameOut.h"

namespace iax2::testpeer {
namespace {

// A refresh the client does not ask for.
constexpr std::chrono::seconds kDefaultRefresh{60};
// A registration outlives its refresh a little, so a refresh sent just in time still counts.
constexpr Millis kExpiryGrace{2000};

bool isRegistrationRequest(const InboundFrame& frame)
{
    return isIax(frame, IaxCommand::RegReq) || isIax(frame, IaxCommand::RegRel);
}

} // namespace

void RegistrationSession::handle(const InboundFrame& frame)
{
    if (!isRegistrationRequest(frame)) {
        return;
    }
    const auto ies = IeList::parse(frame.payload);
    const auto user =
        ies ? ies->string(IeId::Username) : Result<std::string_view>(Error::IeMissing);
    if (!user || user->empty()) {
        reject("no-username");
        return;
    }
    // Checked before any MD5 answer, so a request carrying both a password and an answer is still
    // refused.
    if (ies->has(IeId::Password)) {
        m_user = *user;
        reject("plaintext-refused"); // MD5 only: a secret in clear is never accepted
        return;
    }
    if (ies->has(IeId::Md5Result)) {
        checkAnswer(*ies, *user);
    } else {
        // The command is remembered here, so accept() acts on the first request's kind, not on the
        // kind of the frame that carries the answer.
        challenge(static_cast<IaxCommand>(frame.subclass), *ies, *user);
    }
}

void RegistrationSession::challenge(IaxCommand command, const IeList& request,
                                    std::string_view user)
{
    m_command = command;
    m_user = user;
    // Repeated requests in the dialog reuse the first challenge, so a retransmitted REGREQ cannot
    // invalidate an answer already computed against it.
    if (m_challenge.empty()) {
        m_challenge = m_context.newChallenge();
    }
    const auto refresh = request.u16(IeId::Refresh);
    m_requestedRefresh = refresh ? std::optional(*refresh) : std::nullopt;
    // Each challenge restarts the deadline that due() reports.
    m_authDeadline = m_context.now() + m_context.config().authTimeout;
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addU16(IeId::AuthMethods, static_cast<std::uint16_t>(AuthMethod::Md5))
        .addString(IeId::Challenge, m_challenge)
        .addString(IeId::Username, m_user);
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::RegAuth, ies);
}

void RegistrationSession::checkAnswer(const IeList& ies, std::string_view user)
{
    // An answer with no challenge outstanding, or for a different name than the one challenged, is
    // refused before any account lookup.
    if (m_challenge.empty() || user != m_user) {
        m_user = user;
        reject("not-challenged");
        return;
    }
    const Account* account = m_context.config().account(m_user);
    const auto answer = ies.string(IeId::Md5Result);
    if (account == nullptr) {
        reject("unknown-user");
    } else if (!answer || !answerMatches(*answer, md5Response(m_challenge, account->secret))) {
        reject("bad-secret");
    } else {
        accept();
    }
}

// Takes the requested refresh or 60 s and clamps it to the configured range; std::clamp needs
// minRefresh not above maxRefresh. With a range of 60 to 3600 s, a request of 30 s is granted 60
// s.
std::chrono::seconds RegistrationSession::grantedRefresh() const
{
    const PeerConfig& config = m_context.config();
    const std::chrono::seconds asked =
        m_requestedRefresh ? std::chrono::seconds{*m_requestedRefresh} : kDefaultRefresh;
    return std::clamp(asked, config.minRefresh, config.maxRefresh);
}

void RegistrationSession::accept()
{
    // Cleared so onDueTimer cannot drop the dialog while the acknowledgement is still being
    // delivered.
    m_authDeadline.reset();
    const std::string address = dialog().peer().toString();
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addString(IeId::Username, m_user);
    if (m_command == IaxCommand::RegRel) {
        m_context.registry().remove(m_user);
        [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::RegAck, ies);
        m_context.log().add(
            PeerEvent("unregistered").text("user", m_user).text("address", address));
        finishWhenDelivered();
        return;
    }
    const std::chrono::seconds refresh = grantedRefresh();
    // The entry outlives the granted refresh by the grace: a 60 s refresh expires 62000 ms after
    // now.
    m_context.registry().add(m_user, dialog().peer(), m_context.now() + refresh + kExpiryGrace);
    ies.addDateTime(currentUtc())
        .addU16(IeId::Refresh, static_cast<std::uint16_t>(refresh.count()))
        .addAddress(IeId::ApparentAddr, apparentAddressOf(dialog().peer()));
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::RegAck, ies);
    m_context.log().add(PeerEvent("registered")
                            .text("user", m_user)
                            .text("address", address)
                            .number("refresh", refresh.count()));
    finishWhenDelivered();
}

void RegistrationSession::reject(std::string_view reason)
{
    m_authDeadline.reset();
    // Every reason gets the same REGREJ and cause; only the logged reason tells them apart.
    [[maybe_unused]] const bool sent =
        sendEnd(dialog(), IaxCommand::RegRej, CauseCode::FacilityRejected);
    m_context.log().add(PeerEvent("registration-rejected")
                            .text("user", m_user)
                            .text("address", dialog().peer().toString())
                            .text("reason", reason));
    finishWhenDelivered();
}

void RegistrationSession::onDueTimer(Millis now)
{
    // Only an outstanding challenge sets a deadline; once it passes, the dialog closes at once
    // without any REGREJ.
    if (m_authDeadline && *m_authDeadline <= now) {
        m_context.log().add(PeerEvent("registration-timeout").text("user", m_user));
        finishNow();
    }
}

void RegistrationSession::onPeerGone()
{
    m_context.log().add(PeerEvent("registration-timeout").text("user", m_user));
}

} // namespace iax2::testpeer
