/*
 * Implements what every call does once it exists. PeerSession hands each inbound frame to handle,
 * which tries end frames first, then the subclass's setup handling, then media. The subclass calls
 * accepted and answered as setup goes on, and answered picks echo, tone or a timed hangup from the
 * extension. Timers are four optional deadlines that due folds into the earliest for the PBX's
 * loop timer, and onDueTimer acts on them in a fixed order. Every ending goes through
 * finishLogged, which logs the event and, for answered calls, the final voice counts.
 */
#include "testpeer/PeerCall.h"

#include <algorithm>

#include "session/IaxFrames.h"

namespace iax2::testpeer {
namespace {

// Length of one voice frame; the tone moves both its timestamp and its schedule on by this much
// for each frame.
constexpr Millis kFrame{20};
// A tone that fell this far behind (a stalled loop) skips ahead instead of bursting.
constexpr Millis kMaxToneLag{200};
// Voice counts are logged at the first frame and then once a second of 20 ms frames.
constexpr std::uint64_t kVoiceLogEvery = 50;

// Smallest of the times that are set, or nothing when none is set; e.g. {nullopt, 5000, 3000,
// nullopt} gives 3000.
std::optional<Millis> earliest(std::initializer_list<std::optional<Millis>> times)
{
    std::optional<Millis> first;
    for (const auto& time : times) {
        if (time && (!first || *time < *first)) {
            first = time;
        }
    }
    return first;
}

// Reads the cause code IE from the payload. A payload that does not parse, or that lacks the IE,
// gives 0, so the logged event always carries a number.
std::int64_t causeOf(const InboundFrame& frame)
{
    const auto ies = IeList::parse(frame.payload);
    const auto cause = ies ? ies->u8(IeId::CauseCode) : Result<std::uint8_t>(Error::IeMissing);
    return cause ? *cause : 0;
}

} // namespace

// Each call takes the next id from the shared context, so ids run 1, 2, 3 across incoming and
// outgoing calls alike.
PeerCall::PeerCall(PbxContext& context, std::string direction)
    : PeerSession(context), m_id(context.newCallId()), m_direction(std::move(direction))
{
}

PeerEvent PeerCall::callEvent(std::string_view state) const
{
    return PeerEvent("call")
        .number("callId", m_id)
        .text("direction", m_direction)
        .text("state", state)
        .text("number", m_number)
        .text("user", m_user);
}

void PeerCall::handle(const InboundFrame& frame)
{
    // End frames are checked before setup, so a HANGUP or REJECT during setup ends the call
    // instead of reaching the subclass. Media is handled only when neither claims the frame.
    if (handleEnd(frame) || handleSetup(frame)) {
        return;
    }
    handleMedia(frame);
}

bool PeerCall::handleEnd(const InboundFrame& frame)
{
    if (isIax(frame, IaxCommand::Hangup) || isControl(frame, ControlCommand::Hangup)) {
        ended(callEvent("hangup").text("by", "remote").number("cause", causeOf(frame)));
    } else if (isIax(frame, IaxCommand::Reject)) {
        ended(callEvent("rejected").text("by", "remote").number("cause", causeOf(frame)));
    } else if (isIax(frame, IaxCommand::Inval)) {
        ended(callEvent("hangup").text("by", "remote").text("reason", "inval"));
    } else {
        return false;
    }
    return true;
}

void PeerCall::handleMedia(const InboundFrame& frame)
{
    // The DTMF subclass is taken as the digit's character code and logged as a one-character
    // string.
    if (frame.type == FrameType::Dtmf) {
        log(PeerEvent("dtmf")
                .number("callId", m_id)
                .text("digit", std::string(1, static_cast<char>(frame.subclass))));
    } else if (isIax(frame, IaxCommand::Quelch)) {
        // While quelched, no echoed voice or tone frames are sent, but received voice is still
        // counted.
        m_quelched = true;
        const auto ies = IeList::parse(frame.payload);
        log(PeerEvent("quelch")
                .number("callId", m_id)
                .flag("moh", ies && ies->has(IeId::MusicOnHold)));
    } else if (isIax(frame, IaxCommand::Unquelch)) {
        m_quelched = false;
        log(PeerEvent("unquelch").number("callId", m_id));
    } else if (frame.type == FrameType::Voice) {
        handleVoice(frame);
    }
}

void PeerCall::handleVoice(const InboundFrame& frame)
{
    ++m_voiceIn;
    // Echo sends the frame back with its own format and timestamp. Only frames the dialog reports
    // as Sent count towards the sent total.
    if (m_echo && !m_quelched &&
        dialog().sendVoice(frame.subclass, frame.timestamp, frame.payload) == SendStatus::Sent) {
        ++m_voiceOut;
    }
    // Logs on the first frame and then on every 50th; 120 frames received log at 1, 50 and 100.
    if (m_voiceIn == 1 || m_voiceIn % kVoiceLogEvery == 0) {
        logVoice();
    }
}

void PeerCall::logVoice()
{
    log(PeerEvent("voice")
            .number("callId", m_id)
            .number("received", static_cast<std::int64_t>(m_voiceIn))
            .number("sent", static_cast<std::int64_t>(m_voiceOut)));
}

void PeerCall::accepted(MediaFormat format)
{
    m_format = format;
    // Pinging starts at accept, one interval from now; onDueTimer reschedules it after each ping.
    m_nextPing = m_context.now() + m_context.config().pingInterval;
    log(callEvent("accepted").number("format", static_cast<std::int64_t>(format)));
}

void PeerCall::answered(const Extension& extension)
{
    m_answered = true;
    log(callEvent("answered"));
    const Millis now = m_context.now();
    switch (extension.kind) {
    case ExtensionKind::Tone:
        // A tone needs a known format. If the call was never accepted, or create gives null for
        // the format, no tone is set up and the call stays silent.
        m_tone = m_format ? ToneSource::create(*m_format) : nullptr;
        if (m_tone) {
            // The first tone frame is due at once, stamped with the dialog's current call time.
            m_nextTone = now;
            m_toneStamp = dialog().callTime();
        }
        break;
    case ExtensionKind::Hangup:
        // hangupN also echoes, and schedules a local hangup with normal clearing that onDueTimer
        // sends when the time comes.
        m_hangupAt = now + extension.hangupAfter;
        m_timedCause = CauseCode::NormalClearing;
        m_echo = true;
        break;
    default: // echo, and what a call we placed does once answered
        m_echo = true;
        break;
    }
}

void PeerCall::indicate(ControlCommand command, CauseCode cause)
{
    [[maybe_unused]] const SendStatus status =
        dialog().send(FrameType::Control, static_cast<std::uint64_t>(command));
    log(callEvent(command == ControlCommand::Busy ? "busy" : "congestion"));
    // The caller gets busyHangup to hang up itself; otherwise onDueTimer hangs up with the cause
    // given here.
    m_hangupAt = m_context.now() + m_context.config().busyHangup;
    m_timedCause = cause;
}

void PeerCall::hangUp(CauseCode cause)
{
    // The send result is ignored; the call finishes the same way whether or not the HANGUP went
    // out.
    [[maybe_unused]] const bool sent = sendEnd(dialog(), IaxCommand::Hangup, cause);
    finishLogged(callEvent("hangup").text("by", "local").number("cause", static_cast<int>(cause)),
                 true);
}

void PeerCall::reject(CauseCode cause, std::string_view reason)
{
    [[maybe_unused]] const bool sent = sendEnd(dialog(), IaxCommand::Reject, cause);
    finishLogged(callEvent("rejected")
                     .text("by", "local")
                     .text("reason", reason)
                     .number("cause", static_cast<int>(cause)),
                 true);
}

// A remote ending leaves nothing to send, so the session finishes at once.
void PeerCall::ended(PeerEvent event)
{
    finishLogged(std::move(event), false);
}

// Local hangups and rejects pass true, so the session waits for its last frame's delivery; remote
// endings pass false.
void PeerCall::finishLogged(PeerEvent event, bool waitForDelivery)
{
    log(std::move(event));
    if (m_answered) {
        logVoice();
    }
    if (waitForDelivery) {
        finishWhenDelivered();
    } else {
        finishNow();
    }
}

// Logs a timeout and the voice counts; nothing is sent to the peer.
void PeerCall::onPeerGone()
{
    log(callEvent("timeout"));
    if (m_answered) {
        logVoice();
    }
}

std::optional<Millis> PeerCall::due() const
{
    return earliest({m_setupDeadline, m_hangupAt, m_nextPing, m_nextTone});
}

// Setup timeout and timed hangup each end the call and return, so nothing more runs for a finished
// call. Ping and tone can both fire in the same pass.
void PeerCall::onDueTimer(Millis now)
{
    if (m_setupDeadline && *m_setupDeadline <= now) {
        ended(callEvent("timeout").text("reason", "setup"));
        return;
    }
    if (m_hangupAt && *m_hangupAt <= now) {
        hangUp(m_timedCause);
        return;
    }
    if (m_nextPing && *m_nextPing <= now) {
        [[maybe_unused]] const SendStatus status =
            dialog().send(FrameType::Iax, static_cast<std::uint64_t>(IaxCommand::Ping));
        // The next ping is counted from now, not from the missed deadline, so a late timer does
        // not cause back-to-back pings.
        m_nextPing = now + m_context.config().pingInterval;
    }
    if (m_nextTone && *m_nextTone <= now) {
        sendTone(now);
    }
}

void PeerCall::sendTone(Millis now)
{
    // More than 200 ms behind, e.g. due at 1000 with now at 1500, the schedule jumps to 1500 and
    // one frame is sent instead of 25.
    if (now - *m_nextTone > kMaxToneLag) {
        m_nextTone = now;
    }
    // Within the lag it catches up frame by frame. Due at 1000 with now at 1050 sends frames for
    // 1000, 1020 and 1040, and leaves the next due at 1060.
    while (*m_nextTone <= now) {
        const auto frame = m_tone->nextFrame();
        // The frame is pulled and the schedule moved on even when quelched or when the frame is
        // empty, so the tone keeps its place in time.
        if (!m_quelched && !frame.empty() &&
            dialog().sendVoice(static_cast<std::uint64_t>(*m_format), m_toneStamp, frame) ==
                SendStatus::Sent) {
            ++m_voiceOut;
        }
        // The timestamp moves on by 20 per frame whether or not the frame was sent.
        m_toneStamp += static_cast<std::uint32_t>(kFrame.count());
        *m_nextTone += kFrame;
    }
}

} // namespace iax2::testpeer
