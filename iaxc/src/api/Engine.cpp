/*
 * Drives an IAX2 client from one event-loop thread that owns the UDP transport, the calls on
 * numbered lines, the registrations and their audio; public methods may run on any thread and
 * mostly validate, post a closure to the loop and return. Line numbers are reserved under a mutex
 * on the caller's side so call() can return a number at once, while the loop fills that slot
 * later. start binds a socket if none exists and launches run(); stop and shutdown first ask the
 * loop through askLoop whether pending hang-ups and releases have drained, for at most 2 s, then
 * set the stop flag and wake the loop.
 */
#include "api/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

#include "media/CodecRegistry.h"
#include "session/DialString.h"
#include "transport/HostPort.h"

namespace iax2 {
namespace {

// The loop sleeps until a socket, a timer or a command wakes it; this only bounds one wait.
constexpr Millis kIdleWait{60'000};
// How long shutdown waits for the hang-ups and releases to be answered.
constexpr std::chrono::seconds kShutdownWait{2};
// Both the sleep between questions to the loop and the loop step used when this thread drives the
// loop itself.
constexpr Millis kDrainPoll{20};

// Returns nothing for an unparsable host, a failed resolution or an empty result; otherwise the
// first IPv4 address, else the first address of any family.
std::optional<PeerAddress> lookUp(const std::string& host)
{
    auto target = parseHostPort(host);
    if (!target) {
        return std::nullopt;
    }
    auto addresses = resolve(target.value());
    if (!addresses || addresses.value().empty()) {
        return std::nullopt;
    }
    // IPv4 first: it works through both the dual-stack socket and the IPv4 fallback.
    for (const PeerAddress& address : addresses.value()) {
        if (address.family() == AF_INET) {
            return address;
        }
    }
    return addresses.value().front();
}

// Builds our offer; allowed 0 means every supported format. Example: allowed = ulaw|opus, both
// supported, gives capability ulaw|opus and g711 = ulaw, so preferredNarrow is ulaw whatever the
// wide preference is.
CallMedia mediaOffer(FormatMask allowed)
{
    CallMedia media;
    media.capability = allowed != 0 ? allowed & supportedFormats() : supportedFormats();
    media.preferred = maskOf(preferredFormat(media.capability).value_or(MediaFormat::Ulaw));
    // A peer that reads only the 32-bit FORMAT is an older stack: G.711 is what it surely runs.
    constexpr FormatMask kNarrow = 0xFFFF'FFFF;
    const FormatMask g711 =
        media.capability & (maskOf(MediaFormat::Ulaw) | maskOf(MediaFormat::Alaw));
    media.preferredNarrow = static_cast<std::uint32_t>(
        maskOf(preferredFormat(g711 != 0 ? g711 : media.capability & kNarrow)
                   .value_or(MediaFormat::Ulaw)));
    // Captures the capability by value, so negotiation answers from our offer and yields a
    // single-format mask or nothing.
    media.choose =
        [ours = media.capability](std::uint64_t format,
                                  std::uint64_t capability) -> std::optional<std::uint64_t> {
        const auto chosen = negotiateFormat(ours, format, capability);
        return chosen ? std::optional(maskOf(*chosen)) : std::nullopt;
    };
    return media;
}

} // namespace

// A lines count of 0 or less still gives one line; the call, audio and reservation vectors share
// that size so one index is valid in all three.
Engine::Engine(EngineOptions options)
    : m_options(options), m_media(mediaOffer(options.formats)), m_loop(m_clock),
      m_tickTimer(m_loop.addTimer([this] { tick(); })),
      m_deviceTimer(m_loop.addTimer([this] { checkDevices(); })), m_preferredPort(options.port),
      m_lineTaken(static_cast<std::size_t>(std::max(options.lines, 1)), false)
{
    m_lines.resize(m_lineTaken.size());
    m_audio.resize(m_lineTaken.size());
    m_loop.watchReadable(m_audioWake.fd(), [this] { onAudioWake(); });
    m_filter.setAcceptAny(options.acceptFromAny);
}

// stop comes first so the loop thread no longer runs while the members it uses are cleared.
Engine::~Engine()
{
    stop();
    m_audio.clear(); // devices stop before their calls go
    m_lines.clear();
    m_ending.clear();
    m_registrations.clear();
    m_releasing.clear();
}

// Already running with no stop pending: nothing to do. Binding happens only when no transport
// exists, so a port change made while stopped takes effect here.
bool Engine::start()
{
    if (m_thread.joinable() && !m_stopRequested.load()) {
        return true;
    }
    stop(); // a thread that stopped itself from the callback is joined here
    if (!m_transport && !bind()) {
        return false;
    }
    m_stopRequested = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// An exception from one loop step is printed and the loop goes on; only m_stopRequested ends it.
void Engine::run()
{
    m_loopThread = std::this_thread::get_id();
    while (!m_stopRequested.load()) {
        try {
            m_loop.runOnce(kIdleWait);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "iaxclient: %s\n", error.what());
        }
    }
}

// On the loop thread itself (from the callback) it neither waits nor joins, since a thread cannot
// join itself; start joins that thread later.
void Engine::stop()
{
    if (!m_thread.joinable()) {
        return;
    }
    if (!onLoopThread()) {
        // Hang-ups and releases already asked for go out first, so the server hears of them.
        const auto deadline = std::chrono::steady_clock::now() + kShutdownWait;
        // Live calls are not waited for: only what is already ending.
        const auto settled = [this] {
            return m_releasing.empty() && m_ending.empty() &&
                   std::none_of(m_lines.begin(), m_lines.end(), [](const auto& call) {
                       return call && call->state() == callstate::kFree;
                   });
        };
        // askLoop also answers false when the loop does not reply within 2 s, so the polling ends
        // at the deadline either way.
        while (std::chrono::steady_clock::now() < deadline && !askLoop(settled)) {
            std::this_thread::sleep_for(kDrainPoll);
        }
    }
    m_stopRequested = true;
    m_loop.post([] {}); // wakes the loop so it sees the request
    if (!onLoopThread()) {
        m_thread.join();
        m_loopThread = std::thread::id{}; // a later thread may be given the same id
    }
}

// With the thread stopped, this thread runs the loop itself with the sink cleared, so no callback
// fires; otherwise it posts endAll and polls until drained or 2 s pass, then stops the thread.
void Engine::shutdown()
{
    const auto deadline = std::chrono::steady_clock::now() + kShutdownWait;
    if (!running()) {
        // The thread is stopped, so this one may drive the loop; silently, as promised by stop().
        m_sink = nullptr;
        endAll();
        while (!drained() && std::chrono::steady_clock::now() < deadline) {
            m_loop.runOnce(kDrainPoll);
        }
        return;
    }
    post([this] { endAll(); });
    while (std::chrono::steady_clock::now() < deadline && !askLoop([this] { return drained(); })) {
        std::this_thread::sleep_for(kDrainPoll);
    }
    stop();
}

// The promise is shared so the posted closure still owns it if the caller gives up waiting; a
// missing answer and a false answer both give false.
bool Engine::askLoop(std::function<bool()> question)
{
    auto answer = std::make_shared<std::promise<bool>>();
    auto future = answer->get_future();
    m_loop.post([answer, question = std::move(question)] { answer->set_value(question()); });
    return future.wait_for(kShutdownWait) == std::future_status::ready && future.get();
}

// Nothing releasing, nothing ending and every line slot empty; registrations still live do not
// count here.
bool Engine::drained() const
{
    return m_releasing.empty() && m_ending.empty() &&
           std::all_of(m_lines.begin(), m_lines.end(), [](const auto& call) { return !call; });
}

// The old transport is destroyed before the endpoint it refers to is replaced. Port 0 lets the
// system choose; m_boundPort records the port actually bound.
bool Engine::bind()
{
    auto endpoint = UdpEndpoint::open(LocalBind{IpFamily::Any, m_preferredPort.load(), {}});
    if (!endpoint) {
        std::fprintf(stderr, "iaxclient: cannot bind UDP port %u\n", m_preferredPort.load());
        return false;
    }
    m_transport.reset();
    m_endpoint.emplace(std::move(endpoint.value()));
    m_transport =
        std::make_unique<Transport>(m_loop, *m_endpoint, *m_endpoint, m_options.retransmit);
    m_transport->setUnsolicitedHandler(this);
    m_boundPort = m_endpoint->localPort();
    return true;
}

// The port is always stored. Running: the loop rebinds only while no session exists and the port
// differs or is 0. Stopped and idle: the socket is dropped so the next start binds the new port.
// Otherwise the current socket stays.
void Engine::setPreferredPort(std::uint16_t port)
{
    m_preferredPort = port;
    if (running()) {
        post([this, port] {
            if (idle() && (port == 0 || port != m_boundPort.load())) {
                [[maybe_unused]] const bool bound = bind();
            }
        });
    } else if (idle()) {
        // Stopped: the next start binds the new port.
        m_transport.reset();
        m_endpoint.reset();
        m_boundPort = 0;
    }
}

bool Engine::idle() const
{
    // Sessions hold the transport: while any exists the socket stays as it is.
    return m_registrations.empty() && drained();
}

void Engine::setAcceptFromAny(bool allow)
{
    post([this, allow] { m_filter.setAcceptAny(allow); });
}

// Every command runs on the loop thread and is followed by rearm.
void Engine::post(std::function<void()> command)
{
    m_loop.post([this, command = std::move(command)] {
        command();
        rearm();
    });
}

// The host is resolved on the caller's thread. Returns 0 for an empty user or a failed lookup;
// otherwise the id returns at once and the request goes out from the loop.
int Engine::registerAccount(const std::string& user, const std::string& secret,
                            const std::string& host)
{
    const auto server = lookUp(host);
    if (user.empty() || !server) {
        return 0;
    }
    const int id = m_nextRegistration++;
    post([this, id, account = Account{user, secret, *server}] { startRegistration(id, account); });
    return id;
}

bool Engine::unregister(int id)
{
    // Rejects ids never handed out.
    if (id <= 0 || id >= m_nextRegistration.load()) {
        return false;
    }
    post([this, id] { releaseRegistration(id); });
    return true;
}

// Returns -1 for a bad dial string, a failed lookup or no free line; the reserved line becomes the
// selected call before the loop starts it.
int Engine::call(const std::string& dial)
{
    const auto parsed = parseDialString(dial);
    const auto peer = parsed ? lookUp(parsed->host) : std::nullopt;
    if (!peer) {
        return -1;
    }
    const int line = reserveLine();
    if (line < 0) {
        return -1;
    }
    m_selected = line;
    post([this, line, target = CallTarget{*peer, parsed->user, parsed->password, parsed->number}] {
        startCall(line, target);
    });
    return line;
}

bool Engine::validLine(int line) const
{
    return line >= 0 && static_cast<std::size_t>(line) < m_lineTaken.size();
}

// Takes the lowest free index under the mutex, as callers may be on any thread; -1 when every line
// is taken.
int Engine::reserveLine()
{
    const std::lock_guard lock(m_linesMutex);
    for (std::size_t line = 0; line < m_lineTaken.size(); ++line) {
        if (!m_lineTaken[line]) {
            m_lineTaken[line] = true;
            return static_cast<int>(line);
        }
    }
    return -1;
}

// The line must be valid; nothing checks the bounds here.
void Engine::freeLine(int line)
{
    const std::lock_guard lock(m_linesMutex);
    m_lineTaken[static_cast<std::size_t>(line)] = false;
}

bool Engine::selectCall(int line)
{
    // -1 is accepted and clears the selection.
    if (line != -1 && !validLine(line)) {
        return false;
    }
    m_selected = line;
    return true;
}

// The line is checked on the caller's thread and the call looked up on the loop thread; if the
// slot is empty by then, the action is dropped.
void Engine::onCall(int line, std::function<void(Call&)> action)
{
    if (!validLine(line)) {
        return;
    }
    post([this, line, action = std::move(action)] {
        if (Call* call = m_lines[static_cast<std::size_t>(line)].get()) {
            action(*call);
        }
    });
}

bool Engine::answer(int line)
{
    if (!validLine(line)) {
        return false;
    }
    m_selected = line;
    onCall(line, [](Call& call) { call.answer(); });
    return true;
}

void Engine::hangUp(int line)
{
    onCall(line, [](Call& call) { call.hangUp(); });
}

void Engine::sendDtmf(char digit)
{
    // The selected line is read when this is called, not when the command runs.
    onCall(m_selected.load(), [digit](Call& call) { call.sendDtmf(digit); });
}

bool Engine::quelch(int line, bool musicOnHold)
{
    onCall(line, [musicOnHold](Call& call) { call.quelch(musicOnHold); });
    // The result says only that the line number is valid, not that a call was there.
    return validLine(line);
}

bool Engine::unquelch(int line)
{
    onCall(line, [](Call& call) { call.unquelch(); });
    return validLine(line);
}

} // namespace iax2

namespace iax2 {

void Engine::setDeviceChoice(DeviceChoice choice)
{
    // Options are changed on the loop thread only, so they need no lock; they affect only what
    // reads them afterwards.
    post([this, choice = std::move(choice)] { m_options.audio = choice; });
}

void Engine::setInputLevel(float level)
{
    post([this, level] { m_options.controls.inputLevel = level; });
}

void Engine::setOutputLevel(float level)
{
    post([this, level] { m_options.controls.outputLevel = level; });
}

void Engine::setOutputMuted(bool muted)
{
    post([this, muted] { m_options.outputMuted = muted; });
}

void Engine::setMicSettings(MicSettings settings)
{
    post([this, settings] { m_options.controls.mic = settings; });
}

} // namespace iax2
