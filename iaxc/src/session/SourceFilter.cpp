/*
 * Counts allows per peer; a peer stays admitted until its count reaches zero.
 */
#include "session/SourceFilter.h"

namespace iax2 {

void SourceFilter::remove(const PeerAddress& peer)
{
    const auto found = m_allowed.find(peer);
    // Removing a peer that was never allowed does nothing.
    if (found != m_allowed.end() && --found->second <= 0) {
        m_allowed.erase(found);
    }
}

bool SourceFilter::admits(const PeerAddress& from) const
{
    return m_acceptAny || m_allowed.contains(from);
}

} // namespace iax2
