#pragma once
// The demultiplexer over one UDP endpoint: routes each datagram to its dialog by peer address
// and call numbers, answers what needs no session (POKE, frames for unknown calls), and drives
// every dialog's retransmissions from one loop timer. Loop thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "protocol/FrameCodec.h"
#include "transport/CallNumberAllocator.h"
#include "transport/Dialog.h"
#include "transport/EventLoop.h"
#include "transport/Expected.h"
#include "transport/UdpEndpoint.h"

namespace iax2 {

// Frames that start something (NEW, REGREQ, ...) arrive with destination call 0.
class UnsolicitedHandler
{
public:
    virtual ~UnsolicitedHandler() = default;
    // The listener for a new dialog that takes this frame, or null to leave it unanswered.
    virtual DialogListener* onUnsolicited(const PeerAddress& from, const FullFrameView& frame) = 0;
};

enum class TransportError
{
    NoCallNumber
};

struct TransportStats
{
    std::uint64_t received = 0;
    std::uint64_t malformed = 0;   // did not decode
    std::uint64_t meta = 0;        // trunk and video meta frames, skipped
    std::uint64_t unknownCall = 0; // no dialog matched
    std::uint64_t invalSent = 0;
    std::uint64_t pongsToPoke = 0;
};

class Transport final : private DialogHost
{
public:
    // Sends through `out` (the endpoint itself, or an impairment in front of it).
    Transport(EventLoop& loop, UdpEndpoint& endpoint, DatagramSender& out,
              const RetransmitPolicy& policy = {});
    ~Transport() override;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    void setUnsolicitedHandler(UnsolicitedHandler* handler) { m_unsolicited = handler; }

    // A dialog we start (a call or a registration) with a fresh source call number.
    [[nodiscard]] Expected<Dialog*, TransportError> openDialog(const PeerAddress& peer,
                                                               DialogListener& listener);
    // Ends the dialog; its call number becomes reusable. Safe from inside a listener callback.
    void closeDialog(Dialog& dialog);
    // Dialog::restart, keeping the routing in step.
    void restartDialog(Dialog& dialog);
    [[nodiscard]] Dialog* find(std::uint16_t localCall) const;
    [[nodiscard]] const TransportStats& stats() const { return m_stats; }

    // Reads and handles what the socket holds, at most a bounded batch per call.
    void readPending();

private:
    struct RemoteKey
    {
        PeerAddress peer;
        std::uint16_t call = 0;
        friend bool operator==(const RemoteKey&, const RemoteKey&) = default;
    };
    struct RemoteKeyHash
    {
        std::size_t operator()(const RemoteKey& key) const { return key.peer.hash() ^ key.call; }
    };

    [[nodiscard]] const Clock& clock() const override { return m_loop.clock(); }
    [[nodiscard]] DatagramSender& sender() override { return m_out; }
    [[nodiscard]] const RetransmitPolicy& policy() const override { return m_policy; }
    void deadlineChanged(Millis due) override;

    void handleDatagram(std::span<const std::uint8_t> datagram, const PeerAddress& from);
    void handleFull(const FullFrameView& frame, const PeerAddress& from);
    void handleMini(const MiniFrameView& frame, const PeerAddress& from);
    void handleUnaddressed(const FullFrameView& frame, const PeerAddress& from);
    [[nodiscard]] Dialog* route(const FullFrameView& frame, const PeerAddress& from);
    [[nodiscard]] Dialog* byRemote(const PeerAddress& from, std::uint16_t remoteCall) const;
    void learnRemote(Dialog& dialog, std::uint16_t remoteCall);
    [[nodiscard]] Dialog* createDialog(const PeerAddress& peer, DialogListener& listener);
    void replyStateless(const FullFrameView& to, const PeerAddress& from, IaxCommand command,
                        std::uint16_t sourceCall);
    void onTimer();
    void rearm();
    void destroyClosed();

    EventLoop& m_loop;
    UdpEndpoint& m_endpoint;
    DatagramSender& m_out;
    RetransmitPolicy m_policy;
    EventLoop::TimerId m_timer;
    std::optional<Millis> m_armedFor;
    UnsolicitedHandler* m_unsolicited = nullptr;
    CallNumberAllocator m_callNumbers;
    std::unordered_map<std::uint16_t, std::unique_ptr<Dialog>> m_dialogs;
    std::unordered_map<RemoteKey, Dialog*, RemoteKeyHash> m_byRemote;
    std::vector<Dialog*> m_active; // iteration order that survives dialogs opening mid-loop
    std::vector<std::uint16_t> m_closed;
    TransportStats m_stats;
    std::array<std::uint8_t, kMaxDatagram> m_receiveBuffer{};
    std::array<std::uint8_t, kMaxDatagram> m_replyBuffer{};
};

} // namespace iax2
