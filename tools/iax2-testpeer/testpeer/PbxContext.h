#pragma once
// What the PBX's sessions share: settings, the transport, the log, the registry, and a way to
// tell the PBX that their timers moved or that they are done.

#include <functional>
#include <random>
#include <string>

#include "testpeer/EventLog.h"
#include "testpeer/PeerConfig.h"
#include "testpeer/Registry.h"
#include "transport/Transport.h"

namespace iax2::testpeer {

class PbxContext
{
public:
    PbxContext(const PeerConfig& config, Transport& transport, EventLog& log, const Clock& clock,
               std::function<void()> onChange);

    [[nodiscard]] const PeerConfig& config() const { return m_config; }
    [[nodiscard]] Transport& transport() { return m_transport; }
    [[nodiscard]] EventLog& log() { return m_log; }
    [[nodiscard]] Registry& registry() { return m_registry; }
    [[nodiscard]] Millis now() const { return m_clock.now(); }

    // A fresh decimal challenge for MD5 authentication.
    [[nodiscard]] std::string newChallenge();
    // Numbers the PBX's calls in its log, from 1.
    [[nodiscard]] int newCallId() { return ++m_lastCallId; }
    // A session's timers moved or it finished.
    void changed() { m_onChange(); }

private:
    const PeerConfig& m_config;
    Transport& m_transport;
    EventLog& m_log;
    const Clock& m_clock;
    std::function<void()> m_onChange;
    Registry m_registry;
    std::mt19937 m_random;
    int m_lastCallId = 0;
};

} // namespace iax2::testpeer
