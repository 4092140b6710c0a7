#pragma once
// Small helpers the call and registration sessions share for reading and sending IAX frames.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/IeList.h"
#include "protocol/IeWriter.h"
#include "transport/DatagramSender.h"
#include "transport/Dialog.h"
#include "transport/DialogListener.h"
#include "transport/Transport.h"

namespace iax2 {

// Room for the IEs of one full frame.
using IeBuffer = std::array<std::uint8_t, kMaxDatagram - kFullHeaderSize>;

[[nodiscard]] inline bool isIax(const InboundFrame& frame, IaxCommand command)
{
    return frame.type == FrameType::Iax && frame.subclass == static_cast<std::uint64_t>(command);
}

[[nodiscard]] inline bool isControl(const InboundFrame& frame, ControlCommand command)
{
    return frame.type == FrameType::Control &&
           frame.subclass == static_cast<std::uint64_t>(command);
}

// Sends an IAX command with the IEs written so far; false if the writer overflowed or the dialog
// refused it (the dialog's own timeout reports a peer that is gone).
[[nodiscard]] bool sendIax(Dialog& dialog, IaxCommand command, const IeWriter& ies);

// HANGUP or REJECT carrying a cause code and its text.
[[nodiscard]] bool sendEnd(Dialog& dialog, IaxCommand command, CauseCode cause);

// The server's call token: empty until it sends one, then copied into every request that can
// start a dialog. Bounded, so a server that keeps asking cannot loop us forever.
class CallToken
{
public:
    // Takes the token from a CALLTOKEN frame and starts the dialog over, ready for the request
    // to be sent again; false when the frame has none or the server asked too often.
    [[nodiscard]] bool restartWith(Transport& transport, Dialog& dialog, const InboundFrame& frame);
    // A REJECT or REGREJ with no IEs is how servers refuse a missing or stale token: forgets the
    // token and starts the dialog over to fetch a fresh one; false for a real refusal.
    [[nodiscard]] bool restartAfterRefusal(Transport& transport, Dialog& dialog,
                                           const InboundFrame& frame);
    void addTo(IeWriter& ies) const;

private:
    static constexpr int kMaxRounds = 3;
    std::vector<std::uint8_t> m_token;
    int m_rounds = 0;
};

} // namespace iax2
