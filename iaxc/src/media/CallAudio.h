#pragma once

// The sound of one answered call: its codec, its device and the pipeline between them.
// Everything but onPeriod runs on the engine thread; onPeriod runs on the device's audio
// thread and only touches the rings and the wake signal.

#include "AudioPipeline.h"
#include "Codec.h"

#include "audio/AudioDevice.h"
#include "audio/RingBridge.h"
#include "audio/WakeSignal.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace iax2 {

struct MediaControls
{
    MicSettings mic;
    float inputLevel = 1.0f;
    float outputLevel = 1.0f;
};

class CallAudio final : private AudioCallback
{
public:
    // Starts the first candidate that opens, or a null device: a call never fails for want of
    // a sound card. wake may be null (the owner then pumps on its own schedule).
    CallAudio(std::unique_ptr<Codec> codec, std::uint64_t format,
              std::vector<std::unique_ptr<AudioDevice>> candidates, WakeSignal* wake);
    ~CallAudio() override;
    CallAudio(const CallAudio&) = delete;
    CallAudio& operator=(const CallAudio&) = delete;

    [[nodiscard]] std::uint64_t format() const { return m_format; }
    [[nodiscard]] const Codec& codec() const { return *m_codec; }
    // True when every candidate failed (or there was none) and the call runs silent.
    [[nodiscard]] bool silent() const { return m_silent; }
    [[nodiscard]] std::string deviceName() const { return std::string(m_device->name()); }

    void receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs);
    // The peer switched codecs: the same device carries on with a pipeline for the new one.
    void changeFormat(std::unique_ptr<Codec> codec, std::uint64_t format);
    // Plays and captures what the device has moved since the last call.
    void pump(const MediaControls& controls, const AudioPipeline::PayloadSink& send);
    // When the device died or stalled mid-call, carries on with a null device; true if that
    // happened. Called now and then; a device silent through `stallChecks` calls has stalled.
    [[nodiscard]] bool replaceFailedDevice(int stallChecks = 4);

private:
    void onPeriod(std::span<const std::int16_t> mic,
                  std::span<std::int16_t> speaker) noexcept override;
    void startDevice(std::vector<std::unique_ptr<AudioDevice>> candidates);

    std::unique_ptr<Codec> m_codec;
    std::uint64_t m_format;
    WakeSignal* m_wake;
    std::unique_ptr<RingBridge> m_bridge;
    std::atomic<RingBridge*> m_liveBridge{nullptr}; // published once the device's period is known
    std::unique_ptr<AudioPipeline> m_pipeline;
    std::unique_ptr<AudioDevice> m_device;
    MicSettings m_mic;
    bool m_silent = false;
    std::atomic<std::uint64_t> m_periods{0}; // counted by the audio thread
    std::uint64_t m_periodsSeen = 0;
    int m_quietChecks = 0;
};

} // namespace iax2
