#pragma once
// One call on one line, placed by us or offered by the peer.
//
//   outgoing: NEW --CALLTOKEN--> NEW+token --AUTHREQ--> AUTHREP --ACCEPT--> (Active|Outgoing)
//             --RINGING--> +Ringing --ANSWER--> Active|Outgoing|Complete
//   incoming: NEW --> Active|Ringing --answer()--> ACCEPT+ANSWER --> Active|Complete
//   either:   HANGUP/REJECT/BUSY/CONGESTION/INVAL from the peer, hangUp() from us, or the peer
//             no longer acknowledging (PINGs go unanswered) --> Free
// Loop thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "session/CallState.h"
#include "session/IaxFrames.h"
#include "transport/Transport.h"

namespace iax2 {

struct CallTarget
{
    PeerAddress peer;
    std::string user;
    std::string secret;
    std::string number;
};

struct CallTiming
{
    Millis pingInterval{10'000};
};

// The voice formats we run, kept out of this layer: what we offer, and our pick among a peer's.
struct CallMedia
{
    using Chooser =
        std::function<std::optional<std::uint64_t>(std::uint64_t format, std::uint64_t capability)>;
    std::uint64_t capability = 0;
    std::uint64_t preferred = 0;
    // For peers that read only the 32-bit FORMAT: our favourite among the formats that fit it.
    std::uint32_t preferredNarrow = 0;
    Chooser choose;
};

class Call;

class CallObserver
{
public:
    virtual ~CallObserver() = default;
    virtual void onCallState(Call& call) = 0;
    virtual void onDtmf(Call& call, char digit) = 0;
    // A voice frame of an answered call, full or mini, in arrival order.
    virtual void onVoice(Call& /*call*/, const InboundFrame& /*frame*/) {}
};

class Call final : private DialogListener
{
public:
    Call(Transport& transport, const Clock& clock, CallObserver& observer, int line,
         const CallMedia& media, CallTiming timing = {});
    ~Call() override;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The listener the transport hands an incoming NEW to.
    [[nodiscard]] DialogListener& incomingListener() { return *this; }

    void dial(const CallTarget& target);
    // Turns the incoming call away with this cause before it is ever shown (every line busy).
    void refuseIncoming(CauseCode cause) { m_refusal = cause; }
    void answer();
    // Hangs up an established call or rejects one still being set up.
    void hangUp(CauseCode cause = CauseCode::NormalClearing);
    void sendDtmf(char digit);
    void quelch(bool musicOnHold);
    void unquelch();
    // Sends one frame of our voice, stamped on the call clock; false while either side has the
    // call quelched or it is not answered.
    bool sendVoice(std::uint64_t format, std::span<const std::uint8_t> payload,
                   std::uint32_t durationMs);
    [[nodiscard]] bool voiceAllowed() const;
    void onTick(Millis now);
    [[nodiscard]] std::optional<Millis> nextDeadline() const;

    [[nodiscard]] int line() const { return m_line; }
    [[nodiscard]] int state() const { return m_state; }
    [[nodiscard]] const std::string& remote() const { return m_remote; }
    [[nodiscard]] const std::string& local() const { return m_local; }
    [[nodiscard]] std::uint64_t format() const { return m_format; }
    [[nodiscard]] std::uint64_t voiceFramesReceived() const { return m_voiceFrames; }
    // Free, and nothing of ours still waits for the peer's acknowledgement.
    [[nodiscard]] bool finished() const;

private:
    void onFrame(Dialog& dialog, const InboundFrame& frame) override;
    void onTimeout(Dialog& dialog) override;
    void onIax(Dialog& dialog, const InboundFrame& frame);
    void onControl(const InboundFrame& frame);
    void onIncomingNew(Dialog& dialog, const InboundFrame& frame);
    void onAuthRequest(const InboundFrame& frame);
    void onAccept(const InboundFrame& frame);
    void sendNew();
    void setState(int state);
    void end(); // frees the line; what we sent may still be resent
    void peerEnded();
    void closeDialog();

    Transport& m_transport;
    const Clock& m_clock;
    CallObserver& m_observer;
    int m_line;
    const CallMedia& m_media;
    CallTiming m_timing;
    Dialog* m_dialog = nullptr;
    CallTarget m_target;
    CallToken m_token;
    int m_state = callstate::kFree;
    bool m_outgoing = false;
    bool m_accepted = false;
    std::string m_remote;
    std::string m_local;
    std::uint64_t m_format = 0;
    std::uint64_t m_voiceFrames = 0;
    bool m_quelched = false;     // we hold the call
    bool m_peerQuelched = false; // the peer asked us to stop sending
    std::optional<std::uint32_t> m_nextVoiceStamp;
    std::optional<Millis> m_nextPing;
    std::optional<CauseCode> m_refusal;
};

} // namespace iax2
