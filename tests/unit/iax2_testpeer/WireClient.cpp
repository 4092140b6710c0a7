#include "WireClient.h"

#include <chrono>
#include <stdexcept>

namespace iax2::testpeer {
namespace {

UdpEndpoint openLoopback()
{
    // Port 0 lets the system pick a free port, which port() reports.
    auto endpoint = UdpEndpoint::open(LocalBind{IpFamily::V4, 0, "127.0.0.1"});
    if (!endpoint) {
        throw std::runtime_error("cannot open a loopback socket");
    }
    return std::move(endpoint.value());
}

} // namespace

// A payload that fails to parse yields an empty list, so IE lookups report absent instead of
// failing.
IeList WireFrame::ies() const
{
    const auto parsed = IeList::parse(payload);
    return parsed ? *parsed : IeList{};
}

std::string WireFrame::text(IeId id) const
{
    const auto value = ies().string(id);
    // Absent or not a string gives "".
    return value ? std::string(*value) : std::string();
}

WireClient::WireClient()
    : m_loop(m_clock), m_endpoint(openLoopback()), m_transport(m_loop, m_endpoint, m_endpoint)
{
    // Frames that belong to no dialog of ours, such as a NEW the PBX sends, are offered to
    // onUnsolicited.
    m_transport.setUnsolicitedHandler(this);
}

Dialog& WireClient::open(std::uint16_t pbxPort)
{
    const auto pbx = PeerAddress::fromLiteral("127.0.0.1", pbxPort);
    auto dialog = m_transport.openDialog(*pbx, *this);
    if (!dialog) {
        // Opening a dialog fails when the transport has no free call number.
        throw std::runtime_error("no call number");
    }
    return *dialog.value();
}

void WireClient::send(Dialog& dialog, IaxCommand command,
                      const std::function<void(IeWriter&)>& fill)
{
    // The buffer leaves room for a full frame header, so encoded IEs always fit one datagram.
    std::array<std::uint8_t, kMaxDatagram - kFullHeaderSize> buffer{};
    IeWriter ies(buffer);
    if (fill) {
        fill(ies);
    }
    // Any IE error, such as too much data or an IE the writer refuses, throws instead of sending a
    // partial payload.
    if (ies.error() != Error::Ok) {
        throw std::runtime_error("IEs do not encode");
    }
    sendRaw(dialog, command, ies.bytes());
}

void WireClient::sendRaw(Dialog& dialog, IaxCommand command, std::span<const std::uint8_t> payload)
{
    // The command's numeric value travels as the frame subclass.
    if (dialog.send(FrameType::Iax, static_cast<std::uint64_t>(command), payload) !=
        SendStatus::Sent) {
        throw std::runtime_error("send failed");
    }
}

void WireClient::sendControl(Dialog& dialog, ControlCommand command)
{
    if (dialog.send(FrameType::Control, static_cast<std::uint64_t>(command)) != SendStatus::Sent) {
        throw std::runtime_error("send failed");
    }
}

std::optional<WireFrame> WireClient::next(const std::function<bool(const WireFrame&)>& match,
                                          Millis timeout)
{
    const Millis deadline = m_clock.now() + timeout;
    for (;;) {
        // Scanning from the start each round returns the earliest untaken match; a taken frame
        // stays in the log but is never returned again.
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (!m_taken[i] && match(m_frames[i])) {
                m_taken[i] = true;
                return m_frames[i];
            }
        }
        const Millis left = deadline - m_clock.now();
        // Even with a zero timeout the log is scanned once before giving up.
        if (left <= Millis{0}) {
            return std::nullopt;
        }
        // Each round waits at most 50 ms or the time left, then rescans with whatever onFrame has
        // added.
        m_loop.runOnce(std::min(left, Millis{50}));
    }
}

std::optional<WireFrame> WireClient::next(IaxCommand command, Millis timeout)
{
    return next([command](const WireFrame& frame) { return frame.is(command); }, timeout);
}

std::optional<WireFrame> WireClient::next(ControlCommand command, Millis timeout)
{
    return next([command](const WireFrame& frame) { return frame.is(command); }, timeout);
}

std::optional<WireFrame> WireClient::next(const Dialog& dialog,
                                          const std::function<bool(const WireFrame&)>& match,
                                          Millis timeout)
{
    // WireFrame::call holds our local call number, so filtering on it keeps only this dialog's
    // frames.
    const std::uint16_t call = dialog.localCall();
    return next([&](const WireFrame& frame) { return frame.call == call && match(frame); },
                timeout);
}

void WireClient::pump(Millis duration)
{
    const Millis deadline = m_clock.now() + duration;
    // Runs for the whole duration even when frames arrive; they are logged untaken.
    while (m_clock.now() < deadline) {
        m_loop.runOnce(deadline - m_clock.now());
    }
}

std::optional<std::vector<std::uint8_t>>
WireClient::fetchToken(Dialog& dialog, IaxCommand command,
                       const std::function<void(IeWriter&)>& fill)
{
    // fill runs first and an empty CALLTOKEN is appended to ask the PBX for a token; unlike send,
    // fill must not be empty here.
    send(dialog, command, [&](IeWriter& ies) {
        fill(ies);
        ies.addEmpty(IeId::CallToken);
    });
    const auto tokenFrame =
        next(dialog, [](const WireFrame& frame) { return frame.is(IaxCommand::CallToken); });
    if (!tokenFrame) {
        return std::nullopt;
    }
    // Copies the token bytes out of the reply's CALLTOKEN IE.
    const auto token = tokenFrame->ies().raw(IeId::CallToken);
    return std::vector<std::uint8_t>(token->begin(), token->end());
}

std::optional<WireFrame> WireClient::requestWithToken(Dialog& dialog, IaxCommand command,
                                                      const std::function<void(IeWriter&)>& fill)
{
    const auto token = fetchToken(dialog, command, fill);
    if (!token) {
        return std::nullopt;
    }
    // The dialog starts over before the tokened request, which repeats the same IEs with the token
    // filled in.
    restart(dialog);
    send(dialog, command, [&](IeWriter& ies) {
        fill(ies);
        ies.addBytes(IeId::CallToken, *token);
    });
    // The first frame on this dialog that is not another CALLTOKEN: the challenge, an ACK or a
    // refusal.
    return next(dialog, [](const WireFrame& frame) { return !frame.is(IaxCommand::CallToken); });
}

void WireClient::onFrame(Dialog& dialog, const InboundFrame& frame)
{
    // Only the latest NEW's dialog is kept; a later NEW overwrites it.
    if (frame.type == FrameType::Iax &&
        frame.subclass == static_cast<std::uint64_t>(IaxCommand::New)) {
        m_incoming = &dialog;
    }
    // The local call number is stored with each frame so the dialog-scoped next can filter on it.
    m_frames.push_back(WireFrame{frame.type,
                                 frame.subclass,
                                 {frame.payload.begin(), frame.payload.end()},
                                 dialog.localCall()});
    // Kept the same length as m_frames, one flag per logged frame.
    m_taken.push_back(false);
}

void WireClient::onTimeout(Dialog& /*dialog*/)
{
    // Only a flag is set; the dialog that timed out is not kept.
    m_timedOut = true;
}

DialogListener* WireClient::onUnsolicited(const PeerAddress& /*from*/, const FullFrameView& frame)
{
    const bool isNew = frame.header.type == FrameType::Iax &&
                       frame.header.subclass == static_cast<std::uint64_t>(IaxCommand::New);
    // Anything other than a NEW, and any NEW before acceptCalls, gets no listener; otherwise this
    // client listens on the new dialog.
    if (!m_acceptCalls || !isNew) {
        return nullptr;
    }
    return this;
}

} // namespace iax2::testpeer
