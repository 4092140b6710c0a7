// The C library against iax2-testpeer on loopback:
//   RegistrationRoundTrip  iaxc_register until the ack event (token, challenge, answer)
//   CallSetup              iaxc_call until the answered state event (NEW to ANSWER)
//   IdleProcessingThread   CPU time the processing thread uses per second while registered
//                          and idle (counter cpu_ms_per_s; it must sleep, not spin)
// Timings are medians over single-run repetitions.
#include "ApiEvents.h"
#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace iaxtest;
using Clock = std::chrono::steady_clock;

// Each benchmark runs one iteration per repetition, so 30 single-run samples feed the reported
// median.
constexpr int kRepetitions = 30;

// The PBX process and the library's processing thread, shared by every benchmark.
struct Setup
{
    // Owns the test peer; it is set before anything else can fail, which is what makes startOnce
    // do its work only once.
    std::unique_ptr<ChildProcess> peer;
    std::string server;
    // Written from the processing thread in the event callback and read from the benchmark thread,
    // hence atomic; 0 means no event has arrived yet.
    std::atomic<long> processingThreadId{0};
    // True only when the peer, the library, the thread and the first registration ack all came up.
    bool ready = false;
};

// A function-local static, built on first use and shared by all three benchmarks and main.
Setup& setup()
{
    static Setup s;
    return s;
}

// Runs on the library's processing thread for each event: it stores that thread's kernel id
// (gettid, the id /proc/self/task uses) before forwarding the event, so IdleProcessingThread can
// read that thread's CPU time.
int recordThreadAndForward(iaxc_event event)
{
    setup().processingThreadId = syscall(SYS_gettid);
    return ApiEvents::callback(event);
}

// Matches only the ACK for this id; a REJ or TIMEOUT reply does not match, so the wait runs to its
// timeout and reports failure.
bool isAckFor(const iaxc_event& event, int id)
{
    return event.type == IAXC_EVENT_REGISTRATION && event.ev.reg.id == id &&
           event.ev.reg.reply == IAXC_REGISTRATION_REPLY_ACK;
}

// Later calls return the first result without retrying, even when the first start failed.
bool startOnce()
{
    Setup& s = setup();
    if (s.peer) {
        return s.ready;
    }
    // Port 0 lets the peer pick a free port, which it announces in its first output line.
    s.peer = std::make_unique<ChildProcess>(
        std::vector<std::string>{TESTPEER_PATH, "--port", "0", "--account", "100:secret"});
    const auto listening = s.peer->readLine(10s);
    if (!listening || jsonValue(*listening, "type") != "listening") {
        return false;
    }
    s.server = "127.0.0.1:" + jsonValue(*listening, "port");
    if (iaxc_initialize(1) != 0) {
        return false;
    }
    // The callback is set before registering and starting the thread so the first ack is not
    // missed.
    iaxc_set_event_callback(&recordThreadAndForward);
    const int id = iaxc_register("100", "secret", s.server.c_str());
    iaxc_set_preferred_source_udp_port(0);
    // The && chain stops at the first failure, so the ack is only waited for when a request was
    // made and the thread started.
    s.ready =
        id != 0 && iaxc_start_processing_thread() == 0 &&
        ApiEvents::instance().waitFor([id](const iaxc_event& e) { return isAckFor(e, id); }, 10s);
    return s.ready;
}

// Drains the peer's log so its pipe never fills during long runs.
void drainPeer()
{
    // Loops until the peer has printed nothing for 1 ms.
    while (setup().peer->readLine(1ms)) {
    }
}

void RegistrationRoundTrip(benchmark::State& state)
{
    if (!startOnce()) {
        state.SkipWithError("the test PBX or the library did not start");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const int id = iaxc_register("100", "secret", setup().server.c_str());
        const bool acked = ApiEvents::instance()
                               .waitFor([id](const iaxc_event& e) { return isAckFor(e, id); }, 10s)
                               .has_value();
        // Manual time covers only register-to-ack; unregistering happens after the clock is read.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Unregistered on every path so registrations do not pile up across repetitions.
        iaxc_unregister(id);
        if (!acked) {
            state.SkipWithError("no registration ack");
            break;
        }
    }
    drainPeer();
}
BENCHMARK(RegistrationRoundTrip)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The library was initialised with one line, so each call must be back to the free state before
// the next repetition, or iaxc_call finds no line and returns -1.
void CallSetup(benchmark::State& state)
{
    if (!startOnce()) {
        state.SkipWithError("the test PBX or the library did not start");
        return;
    }
    const std::string dial = "100:secret@" + setup().server + "/echo";
    for (auto _ : state) {
        const auto start = Clock::now();
        const int call = iaxc_call(dial.c_str());
        const bool answered =
            call >= 0 && ApiEvents::instance().waitForState(IAXC_CALL_STATE_COMPLETE, 10s);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        iaxc_reject_call_number(call);
        // State 0 is a free line: waiting for it after the hang-up keeps the single line available
        // for the next repetition.
        if (!answered || !ApiEvents::instance().waitForState(0, 10s)) {
            state.SkipWithError("the call was not answered and ended");
            break;
        }
    }
    drainPeer();
}
BENCHMARK(CallSetup)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Run time of one thread of this process in nanoseconds, from the scheduler's statistics.
long long threadRunNanos(long tid)
{
    // The first field of schedstat is the thread's time spent running, in nanoseconds; when the
    // file cannot be read the value stays -1.
    std::ifstream stats("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long nanos = -1;
    stats >> nanos;
    return nanos;
}

// Samples the processing thread's run time before and after a 2 s sleep of this thread, while the
// library sits registered with no call.
void IdleProcessingThread(benchmark::State& state)
{
    if (!startOnce() || setup().processingThreadId == 0) {
        state.SkipWithError("the test PBX or the library did not start");
        return;
    }
    const long tid = setup().processingThreadId;
    constexpr auto kWindow = 2s;
    double cpuMsPerSecond = 0;
    for (auto _ : state) {
        const long long before = threadRunNanos(tid);
        std::this_thread::sleep_for(kWindow);
        const long long after = threadRunNanos(tid);
        // Example: 6,000,000 ns over the 2 s window gives 6 ms / 2 s = 3 ms of CPU per second.
        cpuMsPerSecond = static_cast<double>(after - before) / 1e6 /
                         std::chrono::duration<double>(kWindow).count();
    }
    state.counters["cpu_ms_per_s"] = cpuMsPerSecond;
    drainPeer();
}
// Three repetitions; the timing here only records the 2 s window, and the counter carries the
// result.
BENCHMARK(IdleProcessingThread)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

// The library is stopped and shut down only when startOnce succeeded; the thread stops before
// shutdown frees the state it uses.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (setup().ready) {
        iaxc_stop_processing_thread();
        iaxc_shutdown();
    }
    return 0;
}
