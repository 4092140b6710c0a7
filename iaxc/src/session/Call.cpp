/*
 * Runs one call over one transport Dialog. The owner drives it through dial, answer, hangUp,
 * quelch and sendVoice, which send frames on the dialog. The transport calls back through the
 * private DialogListener interface (onFrame, onTimeout), and those callbacks update the state
 * bits. setState is the single place that reports a change to the CallObserver and arms the PING
 * schedule. The owner must call onTick by nextDeadline for those PINGs to go out. An incoming call
 * gets its dialog only when the first NEW reaches incomingListener.
 */
#include "session/Call.h"

#include "session/Md5Auth.h"

#include <algorithm>

namespace iax2 {
namespace {

// Voice stamps advance by the frame length; when they drift this far from the call clock
// (a pause in sending, a slow device clock) they start again from the clock.
constexpr std::uint32_t kVoiceResyncMs = 120;

} // namespace

using namespace callstate;

// Only references are kept to transport, clock, observer and media, so all four must outlive the
// Call.
Call::Call(Transport& transport, const Clock& clock, CallObserver& observer, int line,
           const CallMedia& media, CallTiming timing)
    : m_transport(transport), m_clock(clock), m_observer(observer), m_line(line), m_media(media),
      m_timing(timing)
{
}

// Hands any dialog still held back to the transport.
Call::~Call()
{
    closeDialog();
}

void Call::dial(const CallTarget& target)
{
    m_target = target;
    m_remote = target.number;
    auto opened = m_transport.openDialog(target.peer, *this);
    if (!opened) {
        // The state is still kFree here, so the observer sees the line as free.
        m_observer.onCallState(*this); // the line was handed out: tell it is free again
        return;
    }
    m_dialog = opened.value();
    m_outgoing = true;
    setState(kActive | kOutgoing);
    sendNew();
}

// Also resent after a CALLTOKEN or a refusal, with whatever token IE m_token holds by then added
// through m_token.addTo.
void Call::sendNew()
{
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addU16(IeId::Version, kProtocolVersion).addString(IeId::CalledNumber, m_target.number);
    if (!m_target.user.empty()) {
        ies.addString(IeId::CallingNumber, m_target.user).addString(IeId::Username, m_target.user);
    }
    // addCapability writes both the 32-bit and the 64-bit capability. FORMAT carries the narrow
    // pick and FORMAT2 the full 64-bit preference.
    ies.addCapability(m_media.capability)
        .addU32(IeId::Format, m_media.preferredNarrow)
        .addVersioned64(IeId::Format2, m_media.preferred);
    m_token.addTo(ies);
    // If the send fails, the call frees the line but keeps the dialog.
    if (!sendIax(*m_dialog, IaxCommand::New, ies)) {
        end();
    }
}

void Call::answer()
{
    // Acts only on an incoming call that is still ringing exactly (Active|Ringing).
    if (m_dialog == nullptr || m_state != (kActive | kRinging) || m_outgoing) {
        return;
    }
    IeBuffer buffer;
    IeWriter ies(buffer);
    ies.addFormat(m_format);
    // Recording that ACCEPT went out makes a later hangUp send HANGUP instead of REJECT.
    m_accepted = sendIax(*m_dialog, IaxCommand::Accept, ies);
    const bool answered =
        m_accepted &&
        m_dialog->send(FrameType::Control, static_cast<std::uint8_t>(ControlCommand::Answer)) ==
            SendStatus::Sent;
    if (answered) {
        setState(kActive | kComplete);
    } else {
        // If ACCEPT failed, m_accepted is false, so this hangUp sends REJECT.
        hangUp();
    }
}

void Call::hangUp(CauseCode cause)
{
    if (m_state == kFree) {
        return;
    }
    if (m_dialog != nullptr) {
        // An incoming call not yet accepted is refused with REJECT. The default NormalClearing
        // becomes CallRejected, and any other cause passes through: hangUp() on a ringing call
        // sends REJECT/CallRejected, while hangUp(UserBusy) sends REJECT/UserBusy.
        const bool refuse = !m_outgoing && !m_accepted;
        [[maybe_unused]] const bool sent =
            sendEnd(*m_dialog, refuse ? IaxCommand::Reject : IaxCommand::Hangup,
                    refuse && cause == CauseCode::NormalClearing ? CauseCode::CallRejected : cause);
    }
    // end() rather than peerEnded(): the dialog stays open so the HANGUP or REJECT can still be
    // resent, and finished() waits on it.
    end();
}

void Call::sendDtmf(char digit)
{
    // The character itself is sent as the DTMF subclass byte, and only on an answered call.
    if (m_dialog != nullptr && (m_state & kComplete) != 0) {
        [[maybe_unused]] const SendStatus status =
            m_dialog->send(FrameType::Dtmf, static_cast<std::uint8_t>(digit));
    }
}

void Call::quelch(bool musicOnHold)
{
    if (m_dialog == nullptr || (m_state & kComplete) == 0) {
        return;
    }
    IeBuffer buffer;
    IeWriter ies(buffer);
    if (musicOnHold) {
        // An empty MusicOnHold IE asks the peer to play hold music.
        ies.addEmpty(IeId::MusicOnHold);
    }
    m_quelched = true; // our microphone stops even if the peer never hears of it
    [[maybe_unused]] const bool sent = sendIax(*m_dialog, IaxCommand::Quelch, ies);
}

void Call::unquelch()
{
    if (m_dialog == nullptr || (m_state & kComplete) == 0) {
        return;
    }
    IeBuffer buffer;
    [[maybe_unused]] const bool sent = sendIax(*m_dialog, IaxCommand::Unquelch, IeWriter(buffer));
    // Cleared even if the UNQUELCH could not be sent.
    m_quelched = false;
}

bool Call::voiceAllowed() const
{
    return m_dialog != nullptr && (m_state & kComplete) != 0 && !m_quelched && !m_peerQuelched;
}

bool Call::sendVoice(std::uint64_t format, std::span<const std::uint8_t> payload,
                     std::uint32_t durationMs)
{
    if (!voiceAllowed()) {
        return false;
    }
    const std::uint32_t now = m_dialog->callTime();
    // The unsigned difference is cast to a signed value so that a stamp slightly ahead of the
    // clock gives a small negative drift. On the first frame value_or(now) makes the drift 0.
    const auto drift = static_cast<std::int32_t>(now - m_nextVoiceStamp.value_or(now));
    if (!m_nextVoiceStamp || drift > static_cast<std::int32_t>(kVoiceResyncMs) ||
        drift < -static_cast<std::int32_t>(kVoiceResyncMs)) {
        // Example: a 20 ms frame at now=1000 gets stamp 1000, with the next stamp at 1020. At
        // now=1015 the drift is -5, so the stamp is 1020. After a pause, at now=1500, the drift is
        // 480, so the stamp restarts at max(1500, 1040)=1500. max keeps stamps from ever going
        // backwards.
        m_nextVoiceStamp = std::max<std::uint32_t>(now, m_nextVoiceStamp.value_or(0));
    }
    const std::uint32_t stamp = *m_nextVoiceStamp;
    m_nextVoiceStamp = stamp + durationMs;
    return m_dialog->sendVoice(format, stamp, payload) == SendStatus::Sent;
}

void Call::onTick(Millis now)
{
    if (!m_nextPing || *m_nextPing > now) {
        return;
    }
    // Rescheduled from now, not from the old deadline, so a late tick sends one PING rather than a
    // burst.
    m_nextPing = now + m_timing.pingInterval;
    // A PING the peer never acknowledges times the dialog out: that is how a vanished peer ends.
    if (m_dialog != nullptr && m_dialog->remoteCall() != 0) {
        IeBuffer buffer;
        [[maybe_unused]] const bool sent = sendIax(*m_dialog, IaxCommand::Ping, IeWriter(buffer));
    }
}

std::optional<Millis> Call::nextDeadline() const
{
    // Empty once the call is free, because end() resets m_nextPing.
    return m_nextPing;
}

bool Call::finished() const
{
    // A free call still counts as unfinished while its open dialog has a deadline pending, such as
    // our HANGUP or REJECT awaiting acknowledgement.
    return m_state == kFree && (m_dialog == nullptr || m_dialog->state() != DialogState::Open ||
                                !m_dialog->nextDeadline());
}

void Call::onFrame(Dialog& dialog, const InboundFrame& frame)
{
    // A NEW is adopted only while no dialog is held; this is how a Call offered through
    // incomingListener gets its dialog.
    if (m_dialog == nullptr && isIax(frame, IaxCommand::New)) {
        onIncomingNew(dialog, frame);
        return;
    }
    // Frames from any other dialog, or arriving after the call is free, are dropped.
    if (&dialog != m_dialog || m_state == kFree) {
        return;
    }
    switch (frame.type) {
    case FrameType::Iax:
        onIax(dialog, frame);
        break;
    case FrameType::Control:
        onControl(frame);
        break;
    case FrameType::Dtmf:
        m_observer.onDtmf(*this, static_cast<char>(frame.subclass));
        break;
    case FrameType::Voice:
        // Voice frames are counted even before the call is answered, but only an answered call
        // passes them to the observer.
        ++m_voiceFrames;
        if ((m_state & kComplete) != 0) {
            m_observer.onVoice(*this, frame);
        }
        break;
    default:
        break;
    }
}

void Call::onIax(Dialog& dialog, const InboundFrame& frame)
{
    switch (static_cast<IaxCommand>(frame.subclass)) {
    case IaxCommand::CallToken:
        // Only an outgoing call can retry NEW with a token; otherwise, or if the retry fails, the
        // call is refused.
        if (m_outgoing && m_token.restartWith(m_transport, dialog, frame)) {
            sendNew();
        } else {
            hangUp(CauseCode::FacilityRejected);
        }
        break;
    case IaxCommand::AuthReq:
        onAuthRequest(frame);
        break;
    case IaxCommand::Accept:
        onAccept(frame);
        break;
    case IaxCommand::Reject:
        // A REJECT before ACCEPT on an outgoing call may only be asking for a new token, so the
        // token decides whether NEW is retried.
        if (m_outgoing && !m_accepted && m_token.restartAfterRefusal(m_transport, dialog, frame)) {
            sendNew();
        } else {
            peerEnded();
        }
        break;
    case IaxCommand::Hangup:
    case IaxCommand::Inval:
        peerEnded();
        break;
    case IaxCommand::Quelch:
        m_peerQuelched = true;
        break;
    case IaxCommand::Unquelch:
        m_peerQuelched = false;
        break;
    default:
        break; // PONG, LAGRP and the rest need nothing from us
    }
}

void Call::onControl(const InboundFrame& frame)
{
    // RINGING and ANSWER count only on calls we placed. BUSY and CONGESTION go through hangUp, so
    // we still send HANGUP with that cause, while a peer HANGUP closes the call without sending
    // anything.
    if (isControl(frame, ControlCommand::Ringing) && m_outgoing) {
        setState(m_state | kRinging);
    } else if (isControl(frame, ControlCommand::Answer) && m_outgoing) {
        setState(kActive | kOutgoing | kComplete);
    } else if (isControl(frame, ControlCommand::Busy)) {
        hangUp(CauseCode::UserBusy);
    } else if (isControl(frame, ControlCommand::Congestion)) {
        hangUp(CauseCode::SwitchCongestion);
    } else if (isControl(frame, ControlCommand::Hangup)) {
        peerEnded();
    }
}

void Call::onIncomingNew(Dialog& dialog, const InboundFrame& frame)
{
    m_dialog = &dialog;
    // If parsing fails, remote and local stay empty and both masks are IeMissing. Their value() is
    // then 0, so choose sees (0, 0).
    const auto ies = IeList::parse(frame.payload);
    if (ies) {
        // A missing IE yields an empty view here, so the string becomes empty.
        m_remote = std::string(ies->string(IeId::CallingNumber).value());
        m_local = std::string(ies->string(IeId::CalledNumber).value());
    }
    const auto format = ies ? ies->format() : Result<std::uint64_t>{Error::IeMissing};
    const auto capability = ies ? ies->capability() : Result<std::uint64_t>{Error::IeMissing};
    // OR-ing in the format means the format the peer names counts even if its capability mask
    // omits it.
    const auto chosen = m_media.choose(format.value(), capability.value() | format.value());
    // A cause set earlier by refuseIncoming takes precedence over this one.
    if (!chosen && !m_refusal) {
        m_refusal = CauseCode::BearerCapabilityNotAvailable;
    }
    if (m_refusal) {
        // Never shown as ringing: the line stays free while the REJECT is delivered.
        [[maybe_unused]] const bool sent = sendEnd(dialog, IaxCommand::Reject, *m_refusal);
        return;
    }
    m_format = *chosen;
    setState(kActive | kRinging);
}

void Call::onAuthRequest(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    std::optional<std::string> answer;
    // Only an outgoing call answers a challenge. Missing AUTHMETHODS or CHALLENGE, or no answer
    // from answerChallenge, ends the call.
    if (ies && m_outgoing) {
        const auto methods = ies->u16(IeId::AuthMethods);
        const auto challenge = ies->string(IeId::Challenge);
        if (methods && challenge) {
            answer = answerChallenge(*methods, *challenge, m_target.secret);
        }
    }
    if (!answer) {
        hangUp(CauseCode::FacilityRejected); // plaintext only: the password stays with us
        return;
    }
    IeBuffer buffer;
    IeWriter ies2(buffer);
    // The MD5 result is the only reply this client ever sends.
    ies2.addString(IeId::Md5Result, *answer);
    if (!sendIax(*m_dialog, IaxCommand::AuthRep, ies2)) {
        end();
    }
}

void Call::onAccept(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    const auto format = ies ? ies->format() : Result<std::uint64_t>{Error::IeMissing};
    // Without a readable FORMAT, our own preferred mask is used. The state does not change here;
    // it waits for RINGING or ANSWER.
    m_format = format ? *format : m_media.preferred;
    m_accepted = true;
}

void Call::onTimeout(Dialog& dialog)
{
    // Timeouts on any other dialog are ignored.
    if (&dialog == m_dialog) {
        peerEnded();
    }
}

void Call::peerEnded()
{
    // The dialog is closed before the line is freed, so unlike hangUp nothing is left waiting to
    // be resent.
    closeDialog();
    end();
}

void Call::end()
{
    // Clearing this empties nextDeadline, so a free call asks for no more ticks.
    m_nextPing.reset();
    setState(kFree);
}

void Call::setState(int state)
{
    // Repeated states are ignored, so the observer is told only of real changes.
    if (state == m_state) {
        return;
    }
    m_state = state;
    // The PING schedule is armed only on the first state that is not free, measured from the
    // clock.
    if (state != kFree && !m_nextPing) {
        m_nextPing = m_clock.now() + m_timing.pingInterval;
    }
    m_observer.onCallState(*this);
}

void Call::closeDialog()
{
    if (m_dialog != nullptr) {
        m_transport.closeDialog(*m_dialog);
        // Nulling the pointer makes every later m_dialog check skip the closed dialog.
        m_dialog = nullptr;
    }
}

} // namespace iax2
