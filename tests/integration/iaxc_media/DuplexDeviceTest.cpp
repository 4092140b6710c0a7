// Real sound devices in a call, against a sound server this test starts: PulseAudio's null
// sink monitored as the microphone, or JACK's dummy driver with our output wired to our input.
// What the far end says comes out of our speaker, back into our microphone and returns.
#include "Phones.h"

#include "../../unit/iaxc_audio/PrivatePulseServer.h"
#include "../../unit/iaxc_media/Signals.h"
#include "media/CodecRegistry.h"

#include <csignal>
#include <thread>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace iax2::testing {
namespace {

// CPU ticks (user + system) of this process's threads with this name.
long threadTicks(const std::string& name)
{
    long ticks = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    for (dirent* entry = tasks != nullptr ? ::readdir(tasks) : nullptr; entry != nullptr;
         entry = ::readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm != name) {
            continue;
        }
        std::string stat;
        std::getline(std::ifstream(dir + "/stat"), stat);
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            utime = i == 14 ? std::stol(field) : utime;
            stime = i == 15 ? std::stol(field) : stime;
        }
        ticks += utime + stime;
    }
    if (tasks != nullptr) {
        ::closedir(tasks);
    }
    return ticks;
}

// A JACK server with the dummy driver under a name of our own, stopped by its PID.
class PrivateJackServer
{
public:
    PrivateJackServer()
    {
        const std::string name = "iaxc_test_" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("jackd", "jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "960",
                     "-C", "1", "-P", "1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int tries = 0; m_pid > 0 && tries < 50 && !m_ready; ++tries) {
            m_ready = std::system("jack_lsp >/dev/null 2>&1") == 0;
            if (!m_ready) {
                std::this_thread::sleep_for(100ms); // a polled deadline of 5 s in all
            }
        }
    }
    ~PrivateJackServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    [[nodiscard]] bool running() const { return m_ready; }
    // Whatever the client plays goes straight back into its input, as the null sink does.
    static void loopClientBack()
    {
        EXPECT_EQ(std::system("jack_connect PortAudio:out_0 PortAudio:in_0"), 0);
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

struct DuplexCase
{
    const char* name;
    AudioBackend backend;
    const char* thread;
    bool jack; // the server: JACK's dummy driver, else PulseAudio
};

// Whichever server the case needs, or nothing when it cannot start.
class SoundServer
{
public:
    explicit SoundServer(bool jack)
    {
        if (jack) {
            m_jack = std::make_unique<PrivateJackServer>();
        } else {
            m_pulse = std::make_unique<PrivatePulseServer>();
        }
    }
    [[nodiscard]] bool running() const
    {
        return m_jack ? m_jack->running() : m_pulse && m_pulse->running();
    }

private:
    std::unique_ptr<PrivatePulseServer> m_pulse;
    std::unique_ptr<PrivateJackServer> m_jack;
};

class DuplexDevice : public ::testing::TestWithParam<DuplexCase>
{
protected:
    ScratchDir m_dir;
};

TEST_P(DuplexDevice, FarEndHearsItsToneBackThroughTheServer)
{
    const SoundServer server(GetParam().jack);
    if (!server.running()) {
        GTEST_SKIP() << "no " << (GetParam().jack ? "JACK" : "PulseAudio")
                     << " server could be started here (is it installed?)";
    }
    writeWav(m_dir / "far_mic.wav", signals::tone(1000, 8000, 14.0, 0.3), 8000);
    EngineOptions near = filePhone({}, {}, maskOf(MediaFormat::Ulaw));
    near.audio.backend = GetParam().backend;
    Phone a(near); // echo cancellation off (filePhone): the echo is the point here
    Phone b(filePhone(m_dir / "far_mic.wav", m_dir / "far_speaker.wav"));
    long before = 0;
    long after = 0;
    CallScript script = talkFor(11000ms);
    script.steps = {{500ms,
                     [] {
                         if (GetParam().jack) {
                             PrivateJackServer::loopClientBack();
                         }
                     }},
                    {1000ms, [&] { before = threadTicks(GetParam().thread); }},
                    {11000ms, [&] { after = threadTicks(GetParam().thread); }}};
    runCall(a, b, script);

    const auto device =
        a.events().waitFor([](const iaxc_event& e) { return e.type == IAXC_EVENT_AUDIO; }, 1s);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ev.audio.status, IAXC_AUDIO_OK) << device->ev.audio.device;
    const double cpu = 100.0 * static_cast<double>(after - before) / ::sysconf(_SC_CLK_TCK) / 10;
    RecordProperty("audio_thread_cpu_percent", std::to_string(cpu));
    std::printf("%s audio thread: %.2f %% of a core over 10 s of duplex\n", GetParam().name, cpu);

    const Audio heard = readWav(m_dir / "far_speaker.wav");
    const auto late = heard.window(3.0, 6.0);
    ASSERT_GT(late.size(), 8000u * 5);
    EXPECT_NEAR(signals::peakFrequency(late, 8000, 500, 1500), 1000.0, 5.0);
    EXPECT_GT(signals::rms(late), 0.3 * 0.3 * 32767 / 1.414) << "the loop lost the tone";
}

INSTANTIATE_TEST_SUITE_P(Backends, DuplexDevice,
                         ::testing::Values(DuplexCase{"pulse", AudioBackend::Pulse, "iaxc-pulse",
                                                      false},
                                           DuplexCase{"portaudio_jack", AudioBackend::PortAudio,
                                                      "iaxc-portaudio", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace iax2::testing
