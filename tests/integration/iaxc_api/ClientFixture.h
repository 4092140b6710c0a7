#pragma once
// One engine with short timers and the test PBX beside it, and the engine's events collected
// for waiting on.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/Engine.h"
#include "testpeer/TestPeer.h"

namespace iax2::testing {

using namespace std::chrono_literals;

class EventRecorder
{
public:
    void add(const iaxc_event& event);
    // The first event after `from` (an index into all events seen) that matches.
    [[nodiscard]] std::optional<iaxc_event>
    waitFor(const std::function<bool(const iaxc_event&)>& match, Millis timeout,
            std::size_t from = 0);
    [[nodiscard]] std::size_t size();
    [[nodiscard]] std::vector<iaxc_event> snapshot();

private:
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<iaxc_event> m_events;
};

[[nodiscard]] std::function<bool(const iaxc_event&)> registrationReply(int id, int reply);
[[nodiscard]] std::function<bool(const iaxc_event&)> callState(int line, int state);

// Timers short enough that timeouts show within a test's patience.
[[nodiscard]] EngineOptions fastOptions(int lines = 2);

class ClientFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the PBX with account 100:secret, then the engine.
    void startPeer(const testpeer::PeerConfig& config);
    void startEngine(EngineOptions options = fastOptions());
    [[nodiscard]] std::string server() const;
    [[nodiscard]] std::string dial(const std::string& number) const;
    // Registers 100 and waits for the acknowledgement.
    void registerAccount();

    std::unique_ptr<testpeer::TestPeer> m_peer;
    std::unique_ptr<Engine> m_engine;
    EventRecorder m_events;
    int m_registration = 0;
};

[[nodiscard]] testpeer::PeerConfig peerConfig();

} // namespace iax2::testing
