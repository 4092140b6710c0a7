#pragma once

#include "AudioDevice.h"
#include "PeriodThread.h"
#include "WavFile.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace iax2 {

// A sound card made of files: the microphone plays a 16-bit mono WAV file (then
// silence), the speaker is recorded into another. Either file may be left out.
class WavFileDevice final : public AudioDevice
{
public:
    struct Config
    {
        std::filesystem::path micFile;     // empty: silence
        std::filesystem::path speakerFile; // empty: discard
        int sampleRate = 8000;             // used when there is no mic file
        // Run at sampleRate whatever the mic file's rate, converting the file when it opens.
        bool convertMic = false;
    };

    explicit WavFileDevice(Config config, std::unique_ptr<PeriodClock> clock = nullptr);

    [[nodiscard]] std::string_view name() const override { return "wav"; }
    [[nodiscard]] int sampleRate() const override { return m_sampleRate; }
    [[nodiscard]] std::size_t periodSamples() const override { return m_mic.size(); }
    [[nodiscard]] DeviceError start(AudioCallback& callback) override;
    void stop() override { m_thread.stop(); }

    // True once the whole mic file has been played.
    [[nodiscard]] bool micFinished() const { return m_micFinished.load(); }
    // A write to the speaker file failed; recording stopped, the call goes on.
    [[nodiscard]] bool speakerFailed() const { return m_speakerFailed.load(); }

private:
    [[nodiscard]] DeviceError openFiles();
    [[nodiscard]] DeviceError openMic();
    [[nodiscard]] std::size_t readMic();
    void runPeriod(AudioCallback& callback);

    Config m_config;
    int m_sampleRate;
    WavReader m_reader;
    std::vector<std::int16_t> m_converted; // the whole mic file at our rate, when converted
    std::size_t m_convertedAt = 0;
    bool m_useConverted = false;
    WavWriter m_writer;
    bool m_hasMic = false;
    bool m_hasSpeaker = false;
    std::atomic<bool> m_micFinished{false};
    std::atomic<bool> m_speakerFailed{false};
    std::vector<std::int16_t> m_mic;
    std::vector<std::int16_t> m_speaker;
    PeriodThread m_thread; // last: stops before the rest goes
};

} // namespace iax2
