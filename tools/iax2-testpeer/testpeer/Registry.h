#pragma once
// Where each registered user can be reached, until its registration expires.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "transport/Clock.h"
#include "transport/PeerAddress.h"

namespace iax2::testpeer {

class Registry
{
public:
    void add(const std::string& user, const PeerAddress& address, Millis expires);
    // False when the user was not registered.
    bool remove(const std::string& user);
    [[nodiscard]] std::optional<PeerAddress> find(const std::string& user, Millis now) const;
    // Drops and returns the users whose registration ran out.
    [[nodiscard]] std::vector<std::string> expire(Millis now);
    [[nodiscard]] std::optional<Millis> nextExpiry() const;

private:
    struct Entry
    {
        PeerAddress address;
        Millis expires;
    };
    std::map<std::string, Entry> m_entries;
};

} // namespace iax2::testpeer
