#pragma once
// A bare IAX2 client for driving the PBX frame by frame: the project's transport (so ACKs and
// resends are real) plus a log of every frame the PBX sends it. Runs its loop on the test thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/IeList.h"
#include "protocol/IeWriter.h"
#include "transport/EventLoop.h"
#include "transport/Transport.h"
#include "transport/UdpEndpoint.h"

namespace iax2::testpeer {

struct WireFrame
{
    FrameType type = FrameType::Iax;
    std::uint64_t subclass = 0;
    std::vector<std::uint8_t> payload;
    std::uint16_t call = 0; // our call number of the dialog it came in on

    [[nodiscard]] bool is(IaxCommand command) const
    {
        return type == FrameType::Iax && subclass == static_cast<std::uint64_t>(command);
    }
    [[nodiscard]] bool is(ControlCommand command) const
    {
        return type == FrameType::Control && subclass == static_cast<std::uint64_t>(command);
    }
    [[nodiscard]] IeList ies() const;
    [[nodiscard]] std::string text(IeId id) const; // "" when absent
};

class WireClient final : private DialogListener, private UnsolicitedHandler
{
public:
    WireClient();

    [[nodiscard]] std::uint16_t port() const { return m_endpoint.localPort(); }
    // A dialog towards the PBX on 127.0.0.1:port.
    [[nodiscard]] Dialog& open(std::uint16_t pbxPort);
    void restart(Dialog& dialog) { m_transport.restartDialog(dialog); }
    void close(Dialog& dialog) { m_transport.closeDialog(dialog); }
    // Accept NEWs from the PBX (calls it places to us); they land in the frame log too.
    void acceptCalls() { m_acceptCalls = true; }
    [[nodiscard]] Dialog* incomingDialog() const { return m_incoming; }

    void send(Dialog& dialog, IaxCommand command, const std::function<void(IeWriter&)>& fill = {});
    // Payload bytes as given, for IEs the writer refuses to put on the wire.
    void sendRaw(Dialog& dialog, IaxCommand command, std::span<const std::uint8_t> payload);
    void sendControl(Dialog& dialog, ControlCommand command);

    // The next frame from the PBX that is not yet taken and matches, running the loop up to the
    // deadline. Frames before it stay in the log.
    [[nodiscard]] std::optional<WireFrame> next(const std::function<bool(const WireFrame&)>& match,
                                                Millis timeout = Millis{3000});
    [[nodiscard]] std::optional<WireFrame> next(IaxCommand command, Millis timeout = Millis{3000});
    [[nodiscard]] std::optional<WireFrame> next(ControlCommand command,
                                                Millis timeout = Millis{3000});
    // The next frame on this dialog only.
    [[nodiscard]] std::optional<WireFrame> next(const Dialog& dialog,
                                                const std::function<bool(const WireFrame&)>& match,
                                                Millis timeout = Millis{3000});
    // Runs the loop for a while (to let frames arrive that must not).
    void pump(Millis duration);
    [[nodiscard]] bool timedOut() const { return m_timedOut; }

    // Sends the request with an empty CALLTOKEN and returns the token the PBX hands out.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>>
    fetchToken(Dialog& dialog, IaxCommand command, const std::function<void(IeWriter&)>& fill);
    // REGREQ/REGREL with the token exchange; returns the dialog after the PBX answered the
    // tokened request with its challenge (or whatever it answered).
    [[nodiscard]] std::optional<WireFrame>
    requestWithToken(Dialog& dialog, IaxCommand command,
                     const std::function<void(IeWriter&)>& fill);

private:
    void onFrame(Dialog& dialog, const InboundFrame& frame) override;
    void onTimeout(Dialog& dialog) override;
    DialogListener* onUnsolicited(const PeerAddress& from, const FullFrameView& frame) override;

    SteadyClock m_clock;
    EventLoop m_loop;
    UdpEndpoint m_endpoint;
    Transport m_transport;
    std::vector<WireFrame> m_frames;
    std::vector<bool> m_taken;
    bool m_timedOut = false;
    bool m_acceptCalls = false;
    Dialog* m_incoming = nullptr;
};

} // namespace iax2::testpeer
