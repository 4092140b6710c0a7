#include "TestClock.h"

#include "audio/DeviceFallback.h"
#include "audio/PulseDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include <unistd.h>

using namespace iax2;
namespace fs = std::filesystem;

namespace {

// A private PulseAudio server with a null sink whose monitor is the default source,
// so whatever is played comes back as the microphone. Stopped by its PID.
class PrivatePulseServer
{
public:
    PrivatePulseServer()
    {
        m_dir = fs::temp_directory_path() / ("iaxc_pulse_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        fs::permissions(m_dir, fs::perms::owner_all);
        for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            ::setenv(var, m_dir.c_str(), 1);
        }
        ::unsetenv("PULSE_SERVER");
        const std::string command =
            "pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit "
            "--load=module-native-protocol-unix "
            "--load='module-null-sink sink_name=test_sink' "
            "--load='module-remap-source master=test_sink.monitor source_name=test_mic' "
            ">/dev/null 2>&1 && pactl set-default-sink test_sink && "
            "pactl set-default-source test_mic";
        m_started = std::system(command.c_str()) == 0;
        std::ifstream(m_dir / "pulse" / "pid") >> m_pid;
    }
    ~PrivatePulseServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
        }
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    [[nodiscard]] bool running() const { return m_started && m_pid > 0; }

private:
    fs::path m_dir;
    pid_t m_pid = 0;
    bool m_started = false;
};

double toneLevelAt(std::span<const std::int16_t> x, double hz, int rate)
{
    double re = 0;
    double im = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(n) / rate;
        re += x[n] * std::cos(phase);
        im += x[n] * std::sin(phase);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

TEST(PulseDevice, NoServerMeansNotFoundAndTheCallFallsBack)
{
    ::setenv("PULSE_SERVER", "unix:/nonexistent/iaxc-test/native", 1);
    RecordingCallback callback;
    PulseDevice device({});
    EXPECT_EQ(device.start(callback), DeviceError::NotFound);
    const StartedDevice started =
        startWithFallback(std::make_unique<PulseDevice>(PulseDevice::Config{}), callback);
    EXPECT_EQ(started.device->name(), "null");
    EXPECT_EQ(started.preferredError, DeviceError::NotFound);
}

TEST(PulseDevice, WhatItPlaysComesBackThroughTheServer)
{
    PrivatePulseServer server;
    if (!server.running()) {
        GTEST_SKIP() << "pulseaudio could not be started here";
    }
    constexpr int kRate = 16000;
    RecordingCallback callback;
    std::size_t sample = 0;
    callback.speakerFor = [&](std::size_t, std::span<std::int16_t> speaker) {
        for (auto& s : speaker) {
            s = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 1000 *
                                                           static_cast<double>(sample++) / kRate));
        }
    };
    PulseDevice device({.sampleRate = kRate, .appName = "iaxc-test"});
    ASSERT_EQ(device.start(callback), DeviceError::None);
    EXPECT_EQ(device.periodSamples(), 320u);
    const bool ran = callback.waitForPeriods(75); // 1.5 s of real time
    device.stop();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(device.failed());
    const auto mic = callback.mic();
    const auto lastHalfSecond = std::span(mic).last(kRate / 2);
    double peakHz = 0;
    double peakLevel = 0;
    for (double hz = 900; hz <= 1100; hz += 1) {
        if (const double level = toneLevelAt(lastHalfSecond, hz, kRate); level > peakLevel) {
            peakLevel = level;
            peakHz = hz;
        }
    }
    EXPECT_NEAR(peakHz, 1000.0, 5.0);
    // Level by RMS: a scheduling hiccup may shift the phase but must not lose the tone.
    double energy = 0;
    for (const std::int16_t s : lastHalfSecond) {
        energy += static_cast<double>(s) * s;
    }
    EXPECT_GT(std::sqrt(energy / static_cast<double>(lastHalfSecond.size())), 0.5 * 7071);
}

} // namespace
