#pragma once
// What every call through the PBX does once it exists, whichever side placed it: the extension's
// behaviour after the answer (echo, tone, timed hangup), DTMF and QUELCH/UNQUELCH logged, voice
// counted, PINGs so a vanished client ends the call, and hangups from either side. Setting the
// call up is the subclass's job (IncomingCall, OutgoingCall).

#include <memory>
#include <optional>
#include <string>

#include "testpeer/Extension.h"
#include "testpeer/PeerSession.h"
#include "testpeer/ToneSource.h"

namespace iax2::testpeer {

class PeerCall : public PeerSession
{
public:
    PeerCall(PbxContext& context, std::string direction);

protected:
    // Frames while the call is being set up; false when the frame means nothing there.
    virtual bool handleSetup(const InboundFrame& frame) = 0;

    // A "call" event for this call in the given state; callers add fields and log it.
    [[nodiscard]] PeerEvent callEvent(std::string_view state) const;
    void log(PeerEvent event) { m_context.log().add(std::move(event)); }
    void setNumber(std::string_view number) { m_number = number; }
    void setUser(std::string_view user) { m_user = user; }
    [[nodiscard]] const std::string& user() const { return m_user; }
    [[nodiscard]] const std::string& number() const { return m_number; }
    // ACCEPT seen or sent: the voice format is fixed and the PBX starts pinging.
    void accepted(MediaFormat format);
    // The call is answered: the extension's behaviour starts.
    void answered(const Extension& extension);
    // Busy or congestion shown to the caller; the PBX hangs up later if the caller does not.
    void indicate(ControlCommand command, CauseCode cause);
    void hangUp(CauseCode cause);
    // REJECT during setup.
    void reject(CauseCode cause, std::string_view reason);
    // The call is over without anything more to send: logs the event and the voice counts.
    void ended(PeerEvent event);
    void setSetupDeadline(std::optional<Millis> deadline) { m_setupDeadline = deadline; }
    [[nodiscard]] bool isAnswered() const { return m_answered; }

private:
    void handle(const InboundFrame& frame) final;
    void onPeerGone() final;
    [[nodiscard]] std::optional<Millis> due() const final;
    void onDueTimer(Millis now) final;

    [[nodiscard]] bool handleEnd(const InboundFrame& frame);
    void handleMedia(const InboundFrame& frame);
    void handleVoice(const InboundFrame& frame);
    void sendTone(Millis now);
    void logVoice();
    void finishLogged(PeerEvent event, bool waitForDelivery);

    int m_id;
    std::string m_direction;
    std::string m_number;
    std::string m_user;
    std::optional<MediaFormat> m_format;
    bool m_answered = false;
    bool m_echo = false;
    bool m_quelched = false;
    std::unique_ptr<ToneSource> m_tone;
    std::uint32_t m_toneStamp = 0;
    std::uint64_t m_voiceIn = 0;
    std::uint64_t m_voiceOut = 0;
    CauseCode m_timedCause = CauseCode::NormalClearing;
    std::optional<Millis> m_setupDeadline;
    std::optional<Millis> m_hangupAt;
    std::optional<Millis> m_nextPing;
    std::optional<Millis> m_nextTone;
};

} // namespace iax2::testpeer
