/*
 * Runs the server side of an inbound call's setup. handleSetup takes NEW only in phase New and
 * AUTHREP only in phase Challenged. NEW records the user, the number and the offered formats,
 * sends an MD5-only AUTHREQ with a fresh challenge, and starts the auth deadline. AUTHREP clears
 * that deadline, then checks the answer against the account secret, resolves the extension and a
 * shared codec. connect then sends ACCEPT and the extension's progress frames. Each failure
 * rejects with its own cause and reason.
 */
#include "testpeer/IncomingCall.h"

#include <bit>

#include "media/CodecRegistry.h"
#include "session/IaxFrames.h"
#include "session/Md5Auth.h"
#include "testpeer/Digest.h"

namespace iax2::testpeer {
namespace {

// The caller's preferred format when we run it, else our favourite of what it can take.
std::optional<MediaFormat> chooseFormat(std::uint64_t format, std::uint64_t capability)
{
    // Only supported formats count, and the format bits also count as capability, so a caller
    // still gets its own format even if capability leaves it out.
    const FormatMask runnable = (format | capability) & supportedFormats();
    // The offered format wins only as a single bit we can run: 0x4 inside runnable is taken as is.
    // A multi-bit or unsupported format falls back to preferredFormat over runnable.
    if (std::has_single_bit(format) && (format & runnable) != 0) {
        return static_cast<MediaFormat>(format);
    }
    return preferredFormat(runnable);
}

std::string_view textOf(const IeList& ies, IeId id)
{
    const auto value = ies.string(id);
    // A missing IE reads as an empty string.
    return value ? *value : std::string_view();
}

} // namespace

bool IncomingCall::handleSetup(const InboundFrame& frame)
{
    const bool isNew = isIax(frame, IaxCommand::New);
    const bool isAuthRep = isIax(frame, IaxCommand::AuthRep);
    // A second NEW, or an AUTHREP before the challenge or after connecting, is not a setup frame
    // for this phase, so it returns false.
    if ((!isNew || m_phase != Phase::New) && (!isAuthRep || m_phase != Phase::Challenged)) {
        return false;
    }
    const auto ies = IeList::parse(frame.payload);
    // A malformed payload is still claimed (true) after the reject, so nothing else handles it.
    if (!ies) {
        reject(CauseCode::ProtocolError, "malformed");
    } else if (isNew) {
        onNew(*ies);
    } else {
        onAuthRep(*ies);
    }
    return true;
}

void IncomingCall::onNew(const IeList& ies)
{
    setUser(textOf(ies, IeId::Username));
    setNumber(textOf(ies, IeId::CalledNumber));
    const auto format = ies.format();
    const auto capability = ies.capability();
    // An absent format or capability IE reads as 0, which adds no bits in chooseFormat.
    m_offeredFormat = format ? *format : 0;
    m_offeredCapability = capability ? *capability : 0;
    log(callEvent("incoming").text("from", textOf(ies, IeId::CallingNumber)));

    // Every caller is challenged, known or not, so the reply does not tell who exists.
    m_challenge = m_context.newChallenge();
    IeBuffer buffer;
    IeWriter out(buffer);
    out.addU16(IeId::AuthMethods, static_cast<std::uint16_t>(AuthMethod::Md5))
        .addString(IeId::Challenge, m_challenge)
        .addString(IeId::Username, user());
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::AuthReq, out);
    // The phase moves on even if the send failed; the setup deadline set next covers a lost
    // AUTHREQ.
    m_phase = Phase::Challenged;
    setSetupDeadline(m_context.now() + m_context.config().authTimeout);
}

void IncomingCall::onAuthRep(const IeList& ies)
{
    // The deadline is cleared first, so neither a reject nor a connect below is also timed out.
    setSetupDeadline(std::nullopt);
    if (!authenticated(ies)) {
        return;
    }
    const auto extension = parseExtension(number());
    if (!extension) {
        reject(CauseCode::Unallocated, "unknown-number");
        return;
    }
    const auto format = chooseFormat(m_offeredFormat, m_offeredCapability);
    if (!format) {
        reject(CauseCode::BearerCapabilityNotAvailable, "no-codec");
        return;
    }
    connect(*extension, *format);
}

bool IncomingCall::authenticated(const IeList& ies)
{
    const Account* account = m_context.config().account(user());
    const auto answer = ies.string(IeId::Md5Result);
    // A plaintext password is refused even when the MD5 answer is right. An unknown user is
    // refused before its answer is looked at. Each case gets cause FacilityRejected with its own
    // reason.
    if (ies.has(IeId::Password)) {
        reject(CauseCode::FacilityRejected, "plaintext-refused");
    } else if (account == nullptr) {
        reject(CauseCode::FacilityRejected, "unknown-user");
    } else if (!answer || !answerMatches(*answer, md5Response(m_challenge, account->secret))) {
        reject(CauseCode::FacilityRejected, "bad-secret");
    } else {
        return true;
    }
    return false;
}

void IncomingCall::connect(const Extension& extension, MediaFormat format)
{
    // Connected is set before anything is sent, so a repeated AUTHREP no longer counts as a setup
    // frame.
    m_phase = Phase::Connected;
    IeBuffer buffer;
    IeWriter out(buffer);
    out.addFormat(static_cast<std::uint64_t>(format));
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::Accept, out);
    accepted(format);
    switch (extension.kind) {
    // Busy and congestion go out right after ACCEPT, with no RINGING or ANSWER.
    case ExtensionKind::Busy:
        indicate(ControlCommand::Busy, CauseCode::UserBusy);
        return;
    case ExtensionKind::Congestion:
        indicate(ControlCommand::Congestion, CauseCode::SwitchCongestion);
        return;
    default:
        break;
    }
    [[maybe_unused]] const SendStatus ringing =
        dialog().send(FrameType::Control, static_cast<std::uint64_t>(ControlCommand::Ringing));
    log(callEvent("ringing"));
    // Ring stops after RINGING and never answers.
    if (extension.kind == ExtensionKind::Ring) {
        return;
    }
    [[maybe_unused]] const SendStatus answer =
        dialog().send(FrameType::Control, static_cast<std::uint64_t>(ControlCommand::Answer));
    answered(extension);
}

} // namespace iax2::testpeer
