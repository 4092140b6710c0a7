#pragma once
// A sender that can go quiet on command, so a test can make the PBX vanish from the network
// without closing its socket. Any thread may flip it.

#include <atomic>

#include "transport/DatagramSender.h"

namespace iax2::testpeer {

class SilentSwitch final : public DatagramSender
{
public:
    explicit SilentSwitch(DatagramSender& inner) : m_inner(inner) {}

    void setSilent(bool silent) { m_silent.store(silent); }
    [[nodiscard]] bool silent() const { return m_silent.load(); }

    [[nodiscard]] bool sendTo(std::span<const std::uint8_t> datagram,
                              const PeerAddress& peer) override
    {
        return m_silent.load() || m_inner.sendTo(datagram, peer); // silence looks like loss
    }

private:
    DatagramSender& m_inner;
    std::atomic<bool> m_silent{false};
};

} // namespace iax2::testpeer
