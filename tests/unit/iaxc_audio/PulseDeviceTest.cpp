/*
 * Checks the PulseAudio device in two settings. In the first, the server address cannot exist, so
 * start reports NotFound and startWithFallback hands back the null device. In the second, a
 * private server loops what is played back as microphone input, and a played 1 kHz tone must
 * return at the right frequency and level. The first test leaves PULSE_SERVER set for the whole
 * process. PrivatePulseServer unsets it before launching, so the loopback test still reaches its
 * own server.
 */
#include "PrivatePulseServer.h"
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

// Correlates x with a cosine and a sine at hz, which is one DFT bin, then scales by 2/N so that a
// pure sine at exactly hz reads back near its amplitude: 10000·sin at 1000 Hz gives about 10000.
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
    // 16000 samples a second over 320 samples a period is 20 ms a period, which is what turns the
    // 75-period wait below into 1.5 s.
    EXPECT_EQ(device.periodSamples(), 320u);
    const bool ran = callback.waitForPeriods(75); // 1.5 s of real time
    device.stop();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(device.failed());
    const auto mic = callback.mic();
    // Only the last 8000 samples are analysed, after the loopback has had a second to fill.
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
    // 7071 is the RMS of a sine of amplitude 10000 (10000/√2), so the returned tone must keep at
    // least half that level, about 3536.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(lastHalfSecond.size())), 0.5 * 7071);
}

} // namespace
