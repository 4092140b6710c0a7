#pragma once

#include "AudioDevice.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct pa_simple;

namespace iax2 {

// The sound server's default microphone and speaker through libpulse (PulseAudio,
// or PipeWire's pulse server). Capture paces the audio thread: each period read
// is handed to the callback, and what it returns is written to playback.
class PulseDevice final : public AudioDevice
{
public:
    struct Config
    {
        int sampleRate = 48000;
        std::string appName = "iaxc";
    };

    explicit PulseDevice(Config config);
    ~PulseDevice() override;
    PulseDevice(const PulseDevice&) = delete;
    PulseDevice& operator=(const PulseDevice&) = delete;

    [[nodiscard]] std::string_view name() const override { return "pulse"; }
    [[nodiscard]] int sampleRate() const override { return m_config.sampleRate; }
    [[nodiscard]] std::size_t periodSamples() const override { return m_mic.size(); }
    [[nodiscard]] DeviceError start(AudioCallback& callback) override;
    void stop() override;

    // The server went away mid-call; the audio thread has ended.
    [[nodiscard]] bool failed() const override { return m_failed.load(); }

private:
    struct Free
    {
        void operator()(pa_simple* stream) const;
    };
    using Stream = std::unique_ptr<pa_simple, Free>;

    [[nodiscard]] DeviceError openStreams();
    void run(const std::stop_token& stop, AudioCallback& callback);

    Config m_config;
    Stream m_record;
    Stream m_playback;
    std::vector<std::int16_t> m_mic;
    std::vector<std::int16_t> m_speaker;
    std::atomic<bool> m_failed{false};
    std::jthread m_thread; // last: ends before the streams close
};

} // namespace iax2
