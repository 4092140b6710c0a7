/*
 * Runs the client side of a call the PBX places to a registered user. start attaches the dialog
 * and sends NEW with our codecs and the current call token. handleSetup answers CALLTOKEN by
 * resending NEW with the new token, and AUTHREQ with an MD5 AUTHREP from the account's secret. It
 * takes the codec from ACCEPT, logs RINGING, starts the extension on ANSWER, and hangs up on BUSY
 * or CONGESTION. The user's name doubles as the called number.
 */
#include "testpeer/OutgoingCall.h"

#include <bit>

#include "media/CodecRegistry.h"
#include "session/Md5Auth.h"

namespace iax2::testpeer {

OutgoingCall::OutgoingCall(PbxContext& context, const std::string& user, const Extension& extension)
    : PeerCall(context, "out"), m_extension(extension)
{
    setUser(user);
    setNumber(user);
}

void OutgoingCall::start(Dialog& dialog)
{
    // attach must come first, because sendNew and the log line both go through the dialog.
    attach(dialog);
    sendNew();
    log(callEvent("calling").text("address", dialog.peer().toString()));
}

void OutgoingCall::sendNew()
{
    const PeerConfig& config = m_context.config();
    const FormatMask formats = supportedFormats();
    const auto preferred = preferredFormat(formats);
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addU16(IeId::Version, kProtocolVersion)
        .addString(IeId::CalledNumber, number())
        .addString(IeId::CallingNumber, config.callerNumber)
        .addString(IeId::CallingName, config.callerName)
        .addCapability(formats)
        .addFormat(preferred ? static_cast<std::uint64_t>(*preferred) : 0);
    // Per the flow above, the first NEW carries an empty token, which asks the client for one.
    m_token.addTo(ies);
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::New, ies);
}

bool OutgoingCall::handleSetup(const InboundFrame& frame)
{
    if (isIax(frame, IaxCommand::CallToken)) {
        // When restartWith declines, for instance after too many rounds, the call hangs up with
        // FacilityRejected instead of sending NEW again.
        if (m_token.restartWith(m_context.transport(), dialog(), frame)) {
            sendNew();
        } else {
            hangUp(CauseCode::FacilityRejected);
        }
    } else if (isIax(frame, IaxCommand::AuthReq)) {
        answerChallenge(frame);
    } else if (isIax(frame, IaxCommand::Accept)) {
        onAccept(frame);
    } else if (isControl(frame, ControlCommand::Ringing)) {
        log(callEvent("ringing"));
    } else if (isControl(frame, ControlCommand::Answer) && !isAnswered()) {
        answered(m_extension);
    } else if (isControl(frame, ControlCommand::Busy)) {
        log(callEvent("busy"));
        hangUp(CauseCode::UserBusy);
    } else if (isControl(frame, ControlCommand::Congestion)) {
        log(callEvent("congestion"));
        hangUp(CauseCode::SwitchCongestion);
    } else {
        // Any other frame is left to the caller by returning false.
        return false;
    }
    return true;
}

void OutgoingCall::answerChallenge(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    const auto methods =
        ies ? ies->u16(IeId::AuthMethods) : Result<std::uint16_t>(Error::IeMissing);
    const auto challenge =
        ies ? ies->string(IeId::Challenge) : Result<std::string_view>(Error::IeMissing);
    const Account* account = m_context.config().account(user());
    // The answer stays empty when the methods IE, the challenge or the local account is missing;
    // iax2::answerChallenge decides whether the offered methods allow an MD5 answer.
    const auto answer = methods && challenge && account != nullptr
                            ? iax2::answerChallenge(*methods, *challenge, account->secret)
                            : std::nullopt;
    if (!answer) {
        hangUp(CauseCode::FacilityRejected); // MD5 or nothing: the secret never goes out in clear
        return;
    }
    IeBuffer buffer;
    IeWriter out(buffer);
    out.addString(IeId::Md5Result, *answer);
    [[maybe_unused]] const bool sent = sendIax(dialog(), IaxCommand::AuthRep, out);
}

void OutgoingCall::onAccept(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    const auto format = ies ? ies->format() : Result<std::uint64_t>(Error::IeMissing);
    // ACCEPT must name exactly one codec we support. Zero, an unsupported bit, or several bits
    // such as 0x6 lead to a hang-up with BearerCapabilityNotAvailable.
    if (!format || (*format & supportedFormats()) == 0 || !std::has_single_bit(*format)) {
        hangUp(CauseCode::BearerCapabilityNotAvailable);
        return;
    }
    accepted(static_cast<MediaFormat>(*format));
}

} // namespace iax2::testpeer
