#pragma once
// How the test PBX is set up: where it listens, who may register, and its timers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transport/Clock.h"
#include "transport/DialogHost.h"

namespace iax2::testpeer {

struct Account
{
    std::string user;
    std::string secret;
};

struct PeerConfig
{
    std::string bindHost = "127.0.0.1"; // loopback unless asked otherwise
    std::uint16_t port = 0;             // 0 lets the system pick
    std::vector<Account> accounts;
    // REGACK's REFRESH is the client's request clamped to these.
    std::chrono::seconds minRefresh{60};
    std::chrono::seconds maxRefresh{3600};
    Millis pingInterval{20000}; // in-call PING, so a vanished client ends its call
    Millis tokenLifetime{10000};
    Millis authTimeout{10000};        // how long a challenge waits for its answer
    Millis busyHangup{5000};          // busy and congestion calls end by themselves after this
    Millis registrationWait{30000};   // an origination waits this long for its user to register
    std::string callerNumber = "200"; // who our originated calls come from
    std::string callerName = "Test peer";
    RetransmitPolicy retransmit;

    [[nodiscard]] const Account* account(std::string_view user) const
    {
        for (const Account& candidate : accounts) {
            if (candidate.user == user) {
                return &candidate;
            }
        }
        return nullptr;
    }
};

} // namespace iax2::testpeer
