#pragma once
// One IAX2 client: a socket, its processing thread and event loop, the registrations and the
// lines. Public methods may be called from any thread: they queue a command that wakes the
// loop. Events reach the callback on the processing thread, in order. Several engines may live
// in one process (tests run two clients side by side).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/DeviceChoice.h"
#include "audio/WakeSignal.h"
#include "iaxc/iaxc.h"
#include "media/CallAudio.h"
#include "session/Call.h"
#include "session/Registration.h"
#include "session/SourceFilter.h"
#include "transport/EventLoop.h"
#include "transport/Transport.h"
#include "transport/UdpEndpoint.h"

namespace iax2 {

struct EngineOptions
{
    int lines = 1;
    std::uint16_t port = 0; // 0: any free port
    bool acceptFromAny = false;
    RetransmitPolicy retransmit;
    RegistrationTiming registration;
    CallTiming call;
    std::uint64_t formats = 0; // the codecs offered and accepted; 0: every one we run
    DeviceChoice audio;        // the device each answered call opens
    MediaControls controls;    // levels and microphone clean-up
    bool outputMuted = false;
};

class Engine final : private CallObserver, private UnsolicitedHandler
{
public:
    // Throws std::system_error when the loop's wake-up descriptor cannot be made.
    explicit Engine(EngineOptions options);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    using EventSink = std::function<void(const iaxc_event&)>;
    // Set before start(); runs on the processing thread.
    void setEventSink(EventSink sink) { m_sink = std::move(sink); }

    // Binds the socket (if not yet bound) and starts the loop; false when binding fails.
    [[nodiscard]] bool start();
    // Joins the thread; no callback runs after this returns. From the callback itself it only
    // asks the loop to stop.
    void stop();
    // Hangs up every call and releases every registration, waiting (at most two seconds) for
    // the server to answer, then stops.
    void shutdown();
    [[nodiscard]] bool running() const { return m_thread.joinable(); }
    // True inside the event callback: the engine must not be shut down from there. Reads the
    // loop's own record of its id, never m_thread, which start() may still be writing.
    [[nodiscard]] bool onLoopThread() const
    {
        return std::this_thread::get_id() == m_loopThread.load();
    }
    // The bound port, or 0 before the socket is bound.
    [[nodiscard]] std::uint16_t localPort() const { return m_boundPort.load(); }

    // Rebinds at once when no registration or call holds the socket; otherwise the socket stays.
    void setPreferredPort(std::uint16_t port);
    void setAcceptFromAny(bool allow);

    // The registration's id, or 0 when the account or host is unusable.
    [[nodiscard]] int registerAccount(const std::string& user, const std::string& secret,
                                      const std::string& host);
    [[nodiscard]] bool unregister(int id);

    // The line of the new call, or -1 for a bad dial string, no free line or an unknown host.
    [[nodiscard]] int call(const std::string& dial);
    [[nodiscard]] bool selectCall(int line);
    [[nodiscard]] int selectedCall() const { return m_selected.load(); }
    [[nodiscard]] bool answer(int line);
    void hangUp(int line);
    void sendDtmf(char digit);
    [[nodiscard]] bool quelch(int line, bool musicOnHold);
    [[nodiscard]] bool unquelch(int line);

    // Audio settings: they apply to calls in progress at once, devices from the next answer on.
    void setDeviceChoice(DeviceChoice choice);
    void setInputLevel(float level);
    void setOutputLevel(float level);
    void setOutputMuted(bool muted);
    void setMicSettings(MicSettings settings);

private:
    void run();
    [[nodiscard]] bool bind();
    [[nodiscard]] bool idle() const;
    // Nothing left to hang up or release.
    [[nodiscard]] bool drained() const;
    // Runs question on the loop thread and returns its answer (false if the loop does not reply).
    [[nodiscard]] bool askLoop(std::function<bool()> question);
    void post(std::function<void()> command);
    [[nodiscard]] bool validLine(int line) const;
    [[nodiscard]] int reserveLine();
    void freeLine(int line);
    void onCall(int line, std::function<void(Call&)> action);

    // Loop thread.
    [[nodiscard]] CallObserver& observer() { return *this; }
    void onCallState(Call& call) override;
    void onDtmf(Call& call, char digit) override;
    void onVoice(Call& call, const InboundFrame& frame) override;
    void openAudio(Call& call);
    void closeAudio(int line);
    void onAudioWake();
    void checkDevices();
    void emitAudio(const CallAudio& audio);
    [[nodiscard]] MediaControls controls() const;
    DialogListener* onUnsolicited(const PeerAddress& from, const FullFrameView& frame) override;
    void startRegistration(int id, Account account);
    void releaseRegistration(int id);
    void startCall(int line, CallTarget target);
    void onRegistration(int id, RegistrationReply reply);
    void emit(const iaxc_event& event);
    void endAll();
    void tick();
    void rearm();
    void reap();

    EngineOptions m_options;
    CallMedia m_media;
    SteadyClock m_clock;
    EventLoop m_loop;
    EventLoop::TimerId m_tickTimer;
    std::optional<UdpEndpoint> m_endpoint;
    std::unique_ptr<Transport> m_transport;
    SourceFilter m_filter;
    std::unordered_map<int, std::unique_ptr<Registration>> m_registrations;
    std::vector<std::unique_ptr<Registration>> m_releasing;
    std::vector<std::unique_ptr<Call>> m_lines;      // by line; loop thread
    std::vector<std::unique_ptr<Call>> m_ending;     // freed lines still delivering a HANGUP
    std::vector<std::unique_ptr<CallAudio>> m_audio; // by line; loop thread
    WakeSignal m_audioWake;
    EventLoop::TimerId m_deviceTimer;

    EventSink m_sink;
    std::atomic<int> m_nextRegistration{1};
    std::atomic<int> m_selected{-1};
    std::atomic<std::uint16_t> m_boundPort{0};
    std::atomic<std::uint16_t> m_preferredPort;
    std::mutex m_linesMutex;
    std::vector<bool> m_lineTaken; // guarded by m_linesMutex; any thread reserves
    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<std::thread::id> m_loopThread{}; // the running loop's id, else none
};

} // namespace iax2
