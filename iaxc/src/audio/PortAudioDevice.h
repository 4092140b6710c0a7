#pragma once

#include "AudioDevice.h"

#include <atomic>
#include <vector>

namespace iax2 {

// The default input and output of PortAudio (ALSA or JACK) as one full-duplex stream whose
// callback is the audio thread. Asks for the configured rate and takes the device's own
// when that is refused; the pipeline resamples either way.
class PortAudioDevice final : public AudioDevice
{
public:
    struct Config
    {
        int sampleRate = 48000;
    };

    explicit PortAudioDevice(Config config);
    ~PortAudioDevice() override;
    PortAudioDevice(const PortAudioDevice&) = delete;
    PortAudioDevice& operator=(const PortAudioDevice&) = delete;

    [[nodiscard]] std::string_view name() const override { return "portaudio"; }
    [[nodiscard]] int sampleRate() const override { return m_rate; }
    [[nodiscard]] std::size_t periodSamples() const override { return m_silence.size(); }
    [[nodiscard]] DeviceError start(AudioCallback& callback) override;
    void stop() override;
    [[nodiscard]] bool failed() const override;

private:
    [[nodiscard]] DeviceError open(AudioCallback& callback);
    static int onStream(const void* input, void* output, unsigned long frames, const void* timeInfo,
                        unsigned long flags, void* self);
    static void onFinished(void* self);

    Config m_config;
    int m_rate = 0;
    void* m_stream = nullptr; // PaStream
    bool m_initialised = false;
    AudioCallback* m_callback = nullptr;
    bool m_named = false;                // audio thread only, once started
    std::vector<std::int16_t> m_silence; // the mic when the device gives none
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stopping{false};
};

} // namespace iax2
