#pragma once
// The test PBX running on its own thread: what tests start in-process and what the executable
// wraps. Every method may be called from any thread.
//
//   PeerConfig config;
//   config.accounts = {{"100", "secret"}};
//   auto peer = TestPeer::start(config);        // listens on 127.0.0.1, port picked by the system
//   ... client registers to 127.0.0.1:peer->port() ...
//   peer->events().waitFor(eventOf("registered", {{"user", "100"}}), 5s);

#include <memory>
#include <string>
#include <thread>

#include "testpeer/EventLog.h"
#include "testpeer/Pbx.h"
#include "testpeer/PeerConfig.h"
#include "testpeer/SilentSwitch.h"
#include "transport/EventLoop.h"
#include "transport/Expected.h"
#include "transport/Transport.h"
#include "transport/UdpEndpoint.h"

namespace iax2::testpeer {

class TestPeer
{
public:
    // Binds the socket and starts the PBX thread. The first event is
    // {"type":"listening","port":N}. The sink sees every event on the PBX thread.
    [[nodiscard]] static Expected<std::unique_ptr<TestPeer>, std::string>
    start(const PeerConfig& config, EventLog::Sink sink = {});
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_endpoint.localPort(); }
    [[nodiscard]] const EventLog& events() const { return m_log; }

    // Calls a registered user; once answered the call behaves like the extension (echo, tone,
    // hangupN, ...).
    void originate(const std::string& user, const std::string& extension = "echo",
                   Millis after = Millis{0});
    // Silent: nothing leaves the PBX any more, as if it had dropped off the network.
    void setSilent(bool silent) { m_out.setSilent(silent); }
    // Stops the thread; idempotent. No event is added after it returns.
    void stop();

    // Only start() builds one, once the socket is open.
    class Key
    {
        friend class TestPeer;
        Key() = default;
    };
    TestPeer(Key key, const PeerConfig& config, EventLog::Sink sink, UdpEndpoint endpoint);

private:
    PeerConfig m_config;
    EventLog m_log;
    SteadyClock m_clock;
    EventLoop m_loop;
    UdpEndpoint m_endpoint;
    SilentSwitch m_out;
    Transport m_transport;
    Pbx m_pbx;
    std::thread m_thread;
};

} // namespace iax2::testpeer
