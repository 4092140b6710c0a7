#pragma once
// Call tokens as current servers hand them out: an opaque "<issued>?<mac>" that proves the sender
// really receives at its address. Valid for a limited time and only from the address it was
// issued to, so a spoofed NEW or REGREQ cannot open a dialog.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "transport/Clock.h"
#include "transport/PeerAddress.h"

namespace iax2::testpeer {

class CallTokens
{
public:
    explicit CallTokens(Millis lifetime);

    [[nodiscard]] std::string issue(const PeerAddress& to, Millis now) const;
    [[nodiscard]] bool verify(std::string_view token, const PeerAddress& from, Millis now) const;

private:
    [[nodiscard]] std::string mac(const PeerAddress& peer, std::string_view issued) const;

    Millis m_lifetime;
    std::array<std::uint8_t, 32> m_key{};
};

} // namespace iax2::testpeer
