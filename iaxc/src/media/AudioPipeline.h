#pragma once

// The engine thread's half of the audio path of one call:
//
//   audio thread          |  engine thread (AudioPipeline::pump, per captured period)
//                         |
//   device mic ---> [mic ring] --> resample device->codec rate --> 20 ms frames
//                         |        --> echo cancel / noise / gain control (MicProcessor)
//                         |        --> input volume --> encode --> send(payload)
//                         |
//   device speaker <-- [speaker ring] <-- resample codec->device rate <-- output volume
//                         |        <-- decode or conceal <-- jitter buffer <-- receive(payload)
//                         |                        (what was played is the echo reference)
//
// The rings are the only thing the two threads share.

#include "Codec.h"
#include "MicProcessor.h"
#include "Resampler.h"
#include "SampleFifo.h"
#include "VoicePlayout.h"

#include "audio/RingBridge.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace iax2 {

class AudioPipeline
{
public:
    using PayloadSink = std::function<void(std::span<const std::uint8_t> payload)>;

    // codec and bridge must outlive the pipeline; the bridge's rings carry periods
    // of 20 ms at deviceRate.
    AudioPipeline(Codec& codec, RingBridge& bridge, int deviceRate);

    void receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                 std::optional<std::uint32_t> durationMs = std::nullopt);
    // Plays one frame and sends every complete frame captured since the last tick.
    void tick(const PayloadSink& send);
    // Paced by the device: for each period it captured, one frame goes to its speaker, so
    // playout keeps the device's clock and the speaker ring never fills or drains.
    void pump(const PayloadSink& send);

    void setMicSettings(const MicSettings& settings) { m_mic.configure(settings); }
    void setInputLevel(float level) { m_inputLevel = level; }
    void setOutputLevel(float level) { m_outputLevel = level; }
    [[nodiscard]] std::uint64_t droppedSpeakerPeriods() const { return m_droppedSpeaker; }
    // Frames left out to keep the speaker's delay from growing after a late pump.
    [[nodiscard]] std::uint64_t skippedSpeakerFrames() const { return m_skippedSpeaker; }

private:
    void playOneFrame(bool skip = false);
    void captureAll(const PayloadSink& send);
    void capture(const PayloadSink& send);

    Codec& m_codec;
    SpscFrameRing& m_micRing;
    SpscFrameRing& m_speakerRing;
    VoicePlayout m_playout;
    MicProcessor m_mic;
    Resampler m_toCodec;
    Resampler m_toDevice;
    SampleFifo m_captured; // codec rate
    SampleFifo m_toPlay;   // device rate
    std::vector<std::int16_t> m_devicePeriod;
    std::vector<std::int16_t> m_speakerPeriod;
    std::vector<std::int16_t> m_resampled;
    std::vector<std::int16_t> m_codecFrame;
    std::vector<std::int16_t> m_echoReference;
    std::vector<std::uint8_t> m_payload;
    float m_inputLevel = 1.0f;
    float m_outputLevel = 1.0f;
    std::uint64_t m_droppedSpeaker = 0;
    std::uint64_t m_skippedSpeaker = 0;
};

} // namespace iax2
