/*
 * Keeps one address per user with an absolute expiry time; adding a user again replaces both the
 * address and the expiry.
 */
#include "testpeer/Registry.h"

namespace iax2::testpeer {

void Registry::add(const std::string& user, const PeerAddress& address, Millis expires)
{
    m_entries.insert_or_assign(user, Entry{address, expires});
}

bool Registry::remove(const std::string& user)
{
    return m_entries.erase(user) > 0;
}

std::optional<PeerAddress> Registry::find(const std::string& user, Millis now) const
{
    const auto found = m_entries.find(user);
    // An expired entry already counts as absent here, even before expire() removes it.
    if (found == m_entries.end() || found->second.expires <= now) {
        return std::nullopt;
    }
    return found->second.address;
}

std::vector<std::string> Registry::expire(Millis now)
{
    std::vector<std::string> expired;
    // erase returns the following iterator, which keeps the loop valid while removing; names come
    // back in the map's sorted order.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.expires <= now) {
            expired.push_back(it->first);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

std::optional<Millis> Registry::nextExpiry() const
{
    // Linear scan over every entry; an empty registry gives no expiry.
    std::optional<Millis> earliest;
    for (const auto& [user, entry] : m_entries) {
        if (!earliest || entry.expires < *earliest) {
            earliest = entry.expires;
        }
    }
    return earliest;
}

} // namespace iax2::testpeer
