#include "transport/ImpairedSender.h"

#include <algorithm>

namespace iax2 {

ImpairedSender::ImpairedSender(DatagramSender& inner, const Impairment& impairment)
    : m_inner(inner), m_impairment(impairment), m_random(impairment.seed)
{
}

bool ImpairedSender::chance(double probability)
{
    // Our own mapping from the generator's output, so a seed gives the same run everywhere.
    return static_cast<double>(m_random()) < probability * 4294967296.0;
}

void ImpairedSender::hold(std::span<const std::uint8_t> datagram, const PeerAddress& peer)
{
    m_heldLength = std::min(datagram.size(), m_held.size());
    std::copy_n(datagram.begin(), m_heldLength, m_held.begin());
    m_heldPeer = peer;
    m_holding = true;
    ++m_counts.reordered;
}

bool ImpairedSender::sendTo(std::span<const std::uint8_t> datagram, const PeerAddress& peer)
{
    if (chance(m_impairment.drop)) {
        ++m_counts.dropped;
        return true; // lost on the way, as far as the sender can tell
    }
    if (!m_holding && datagram.size() <= m_held.size() && chance(m_impairment.reorder)) {
        hold(datagram, peer);
        return true;
    }
    bool sent = m_inner.sendTo(datagram, peer);
    if (chance(m_impairment.duplicate)) {
        ++m_counts.duplicated;
        sent = m_inner.sendTo(datagram, peer) && sent;
    }
    flush();
    return sent;
}

void ImpairedSender::flush()
{
    if (m_holding) {
        m_holding = false;
        [[maybe_unused]] const bool sent =
            m_inner.sendTo(std::span(m_held.data(), m_heldLength), m_heldPeer);
    }
}

} // namespace iax2
