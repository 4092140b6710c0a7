#pragma once
// Who may start a call with us: the servers we register with and the peers we called, unless
// the user allows any source. Keeps a phone on a public address from ringing for scanners.

#include <unordered_map>

#include "transport/PeerAddress.h"

namespace iax2 {

class SourceFilter
{
public:
    void setAcceptAny(bool acceptAny) { m_acceptAny = acceptAny; }
    // Counted, so two registrations with one server need two removals.
    void allow(const PeerAddress& peer) { ++m_allowed[peer]; }
    void remove(const PeerAddress& peer);
    [[nodiscard]] bool admits(const PeerAddress& from) const;

private:
    bool m_acceptAny = false;
    std::unordered_map<PeerAddress, int, PeerAddressHash> m_allowed;
};

} // namespace iax2
