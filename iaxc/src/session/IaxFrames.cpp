/*
 * Helpers for sending IAX frames and handling the server's call token. sendEnd writes the cause
 * text and the numeric cause code as IEs and passes them to sendIax, which sends only when the
 * writer reports no error and the dialog accepts the frame. CallToken keeps the server's token
 * across dialog restarts and counts restarts on one counter shared by both restart paths. With
 * that counter, the fourth restart a single CallToken is asked for fails.
 */
#include "session/IaxFrames.h"

namespace iax2 {
namespace {

std::string_view causeText(CauseCode cause)
{
    // Codes without their own text fall back to a generic phrase; the numeric IE still carries the
    // exact code.
    switch (cause) {
    case CauseCode::NormalClearing:
        return "Normal Clearing";
    case CauseCode::UserBusy:
        return "User busy";
    case CauseCode::CallRejected:
        return "Call Rejected";
    case CauseCode::BearerCapabilityNotAvailable:
        return "No common codec";
    case CauseCode::FacilityRejected:
        return "Authentication not possible";
    default:
        return "Call ended";
    }
}

} // namespace

bool sendIax(Dialog& dialog, IaxCommand command, const IeWriter& ies)
{
    // A writer in error is never sent, and the caller gets the same false as for a frame the
    // dialog refused.
    if (ies.error() != Error::Ok) {
        return false;
    }
    return dialog.send(FrameType::Iax, static_cast<std::uint8_t>(command), ies.bytes()) ==
           SendStatus::Sent;
}

bool sendEnd(Dialog& dialog, IaxCommand command, CauseCode cause)
{
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addString(IeId::Cause, causeText(cause))
        .addU8(IeId::CauseCode, static_cast<std::uint8_t>(cause));
    return sendIax(dialog, command, ies);
}

bool CallToken::restartWith(Transport& transport, Dialog& dialog, const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    // A payload that does not parse fails without using up a round; otherwise the round is counted
    // before the token is checked.
    if (!ies || ++m_rounds > kMaxRounds) {
        return false;
    }
    const auto token = ies->raw(IeId::CallToken);
    if (!token || token->empty()) {
        return false;
    }
    m_token.assign(token->begin(), token->end());
    transport.restartDialog(dialog);
    return true;
}

bool CallToken::restartAfterRefusal(Transport& transport, Dialog& dialog, const InboundFrame& frame)
{
    // Only an empty payload counts as a token refusal; a REJECT that carries any IE is a real
    // refusal.
    if (!frame.payload.empty() || ++m_rounds > kMaxRounds) {
        return false;
    }
    m_token.clear();
    transport.restartDialog(dialog);
    return true;
}

void CallToken::addTo(IeWriter& ies) const
{
    ies.addBytes(IeId::CallToken, m_token);
}

} // namespace iax2
