/*
 * Opens the UDP socket first and only then builds the peer, whose event loop runs on its own
 * thread until stop().
 */
#include "testpeer/TestPeer.h"

#include <cstring>
#include <utility>

namespace iax2::testpeer {

Expected<std::unique_ptr<TestPeer>, std::string> TestPeer::start(const PeerConfig& config,
                                                                 EventLog::Sink sink)
{
    auto endpoint = UdpEndpoint::open(LocalBind{IpFamily::Any, config.port, config.bindHost});
    if (!endpoint) {
        const SocketError error = endpoint.error();
        // A zero code carries no system error, so the message says bad address instead of calling
        // strerror.
        return std::string("cannot listen on ") + config.bindHost + ":" +
               std::to_string(config.port) + " (" + error.step + ": " +
               (error.code != 0 ? std::strerror(error.code) : "bad address") + ")";
    }
    auto peer =
        std::make_unique<TestPeer>(Key{}, config, std::move(sink), std::move(endpoint.value()));
    // Logged before the thread starts, so it is always the first event.
    peer->m_log.add(PeerEvent("listening").number("port", peer->port()));
    // The raw pointer stays valid because the destructor joins this thread before any member is
    // destroyed.
    peer->m_thread = std::thread([raw = peer.get()] { raw->m_loop.run(); });
    return peer;
}

// Members are built in declaration order, and each one here uses only earlier members: the loop
// uses the clock, the sender wraps the endpoint, and the transport and PBX use both.
TestPeer::TestPeer(Key /*key*/, const PeerConfig& config, EventLog::Sink sink, UdpEndpoint endpoint)
    : m_config(config), m_log(std::move(sink)), m_loop(m_clock), m_endpoint(std::move(endpoint)),
      m_out(m_endpoint), m_transport(m_loop, m_endpoint, m_out, m_config.retransmit),
      m_pbx(m_loop, m_transport, m_out, m_config, m_log)
{
}

TestPeer::~TestPeer()
{
    stop();
}

void TestPeer::originate(const std::string& user, const std::string& extension, Millis after)
{
    m_loop.post([this, user, extension, after] { m_pbx.originate(user, extension, after); });
}

void TestPeer::stop()
{
    m_loop.stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace iax2::testpeer
