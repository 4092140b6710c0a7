/*
 * Implements the shared fixture for engine tests: a test peer, an Engine whose event sink feeds an
 * EventRecorder, and helpers that build event matchers and dial strings. SetUp starts only the
 * peer. Tests then call startEngine and registerAccount, in that order, since registerAccount uses
 * both the engine and the peer. EventRecorder stores events under a mutex as the sink delivers
 * them and lets the test thread wait for a matching event from a given index on.
 */
#include "ClientFixture.h"

namespace iax2::testing {

// Appends under the lock and notifies only after releasing it, so woken waiters can take the lock
// at once.
void EventRecorder::add(const iaxc_event& event)
{
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    m_added.notify_all();
}

// Rescans from index from on every wakeup. Returns the first match, or an empty optional on
// timeout. A from past the end simply waits for new events.
std::optional<iaxc_event>
EventRecorder::waitFor(const std::function<bool(const iaxc_event&)>& match, Millis timeout,
                       std::size_t from)
{
    std::unique_lock lock(m_mutex);
    std::optional<iaxc_event> found;
    m_added.wait_for(lock, timeout, [&] {
        for (std::size_t i = from; i < m_events.size(); ++i) {
            if (match(m_events[i])) {
                found = m_events[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

std::size_t EventRecorder::size()
{
    const std::lock_guard lock(m_mutex);
    return m_events.size();
}

// Returns a copy taken under the lock, so the caller can read it while events keep arriving.
std::vector<iaxc_event> EventRecorder::snapshot()
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

std::function<bool(const iaxc_event&)> registrationReply(int id, int reply)
{
    return [id, reply](const iaxc_event& event) {
        return event.type == IAXC_EVENT_REGISTRATION && event.ev.reg.id == id &&
               event.ev.reg.reply == reply;
    };
}

// Compares the state with ==, so a state carrying extra bits does not match.
std::function<bool(const iaxc_event&)> callState(int line, int state)
{
    return [line, state](const iaxc_event& event) {
        return event.type == IAXC_EVENT_STATE && event.ev.call.callNo == line &&
               event.ev.call.state == state;
    };
}

// Short retry and ping timings: first retry after 100 ms, retries at most 200 ms apart, three
// retries. Timeouts therefore happen within the tests' few-second waits.
EngineOptions fastOptions(int lines)
{
    EngineOptions options;
    options.lines = lines;
    options.retransmit.firstRetry = 100ms;
    options.retransmit.maxRetry = 200ms;
    options.retransmit.maxRetries = 3;
    options.registration.retryAfterTimeout = 300ms;
    options.call.pingInterval = 200ms;
    return options;
}

// Uses the same timings as fastOptions. The peer knows only account 100 with password secret, the
// account that dial and registerAccount use.
testpeer::PeerConfig peerConfig()
{
    testpeer::PeerConfig config;
    config.accounts = {{"100", "secret"}};
    config.pingInterval = 200ms;
    config.retransmit.firstRetry = 100ms;
    config.retransmit.maxRetry = 200ms;
    config.retransmit.maxRetries = 3;
    return config;
}

void ClientFixture::SetUp()
{
    startPeer(peerConfig());
}

// Stops the engine before the peer. Either may be missing if an earlier start failed.
void ClientFixture::TearDown()
{
    if (m_engine) {
        m_engine->stop();
    }
    if (m_peer) {
        m_peer->stop();
    }
}

void ClientFixture::startPeer(const testpeer::PeerConfig& config)
{
    auto started = testpeer::TestPeer::start(config);
    ASSERT_TRUE(started) << started.error();
    m_peer = std::move(started.value());
}

// The sink is set before start, so every event from the running engine reaches m_events.
void ClientFixture::startEngine(EngineOptions options)
{
    m_engine = std::make_unique<Engine>(options);
    m_engine->setEventSink([this](const iaxc_event& event) { m_events.add(event); });
    ASSERT_TRUE(m_engine->start());
}

std::string ClientFixture::server() const
{
    return "127.0.0.1:" + std::to_string(m_peer->port());
}

std::string ClientFixture::dial(const std::string& number) const
{
    return "100:secret@" + server() + "/" + number;
}

void ClientFixture::registerAccount()
{
    // A zero id means the request was refused. Otherwise it waits up to 5 s for the
    // acknowledgement of this id.
    m_registration = m_engine->registerAccount("100", "secret", server());
    ASSERT_NE(m_registration, 0);
    ASSERT_TRUE(
        m_events.waitFor(registrationReply(m_registration, IAXC_REGISTRATION_REPLY_ACK), 5s));
}

} // namespace iax2::testing
