/*
 * Owns one call's codec, device and pipeline and joins them. The constructor starts a device,
 * builds the ring bridge at that device's period, then publishes the bridge to the audio thread.
 * onPeriod is the only code on the audio thread: it counts periods, hands samples to the bridge
 * and wakes the engine, which later calls pump to run the pipeline. replaceFailedDevice watches
 * that count to swap in a null device when the real one fails or falls quiet.
 */
#include "CallAudio.h"

#include "audio/NullDevice.h"

#include <algorithm>

namespace iax2 {

CallAudio::CallAudio(std::unique_ptr<Codec> codec, std::uint64_t format,
                     std::vector<std::unique_ptr<AudioDevice>> candidates, WakeSignal* wake)
    : m_codec(std::move(codec)), m_format(format), m_wake(wake)
{
    // The device starts before the bridge exists, so onPeriod may already be running; it sees a
    // null m_liveBridge until the bridge is published below.
    startDevice(std::move(candidates));
    m_bridge = std::make_unique<RingBridge>(m_device->periodSamples());
    m_pipeline = std::make_unique<AudioPipeline>(*m_codec, *m_bridge, m_device->sampleRate());
    m_pipeline->setMicSettings(m_mic);
    // Release pairs with the acquire in onPeriod, so the audio thread only sees a fully built
    // bridge.
    m_liveBridge.store(m_bridge.get(), std::memory_order_release);
}

CallAudio::~CallAudio()
{
    // The device's thread must stop first, because onPeriod uses the bridge and other members
    // destroyed after this body.
    m_device->stop(); // before the bridge and pipeline go
}

void CallAudio::startDevice(std::vector<std::unique_ptr<AudioDevice>> candidates)
{
    for (auto& candidate : candidates) {
        if (candidate && candidate->start(*this) == DeviceError::None) {
            m_device = std::move(candidate);
            return;
        }
    }
    m_silent = true;
    // The fallback runs at the codec's rate.
    m_device = std::make_unique<NullDevice>(m_codec->sampleRate());
    [[maybe_unused]] const DeviceError error = m_device->start(*this); // cannot fail
}

void CallAudio::onPeriod(std::span<const std::int16_t> mic,
                         std::span<std::int16_t> speaker) noexcept
{
    m_periods.fetch_add(1, std::memory_order_relaxed);
    RingBridge* bridge = m_liveBridge.load(std::memory_order_acquire);
    if (bridge == nullptr) {
        std::fill(speaker.begin(), speaker.end(), 0); // the first period, before set-up ends
        return;
    }
    bridge->onPeriod(mic, speaker);
    if (m_wake != nullptr) {
        m_wake->notify();
    }
}

void CallAudio::receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs)
{
    m_pipeline->receive(payload, timestampMs);
}

void CallAudio::changeFormat(std::unique_ptr<Codec> codec, std::uint64_t format)
{
    // The new pipeline reuses the existing bridge and device rate, so the device keeps running
    // through the switch.
    auto pipeline = std::make_unique<AudioPipeline>(*codec, *m_bridge, m_device->sampleRate());
    pipeline->setMicSettings(m_mic);
    m_pipeline = std::move(pipeline); // the old one goes before the codec it uses
    m_codec = std::move(codec);
    m_format = format;
}

void CallAudio::pump(const MediaControls& controls, const AudioPipeline::PayloadSink& send)
{
    if (controls.mic.echoCancel != m_mic.echoCancel ||
        controls.mic.noiseSuppress != m_mic.noiseSuppress ||
        controls.mic.autoGain != m_mic.autoGain) {
        m_mic = controls.mic;
        m_pipeline->setMicSettings(m_mic);
    }
    m_pipeline->setInputLevel(controls.inputLevel);
    m_pipeline->setOutputLevel(controls.outputLevel);
    m_pipeline->pump(send);
}

bool CallAudio::replaceFailedDevice(int stallChecks)
{
    const std::uint64_t periods = m_periods.load(std::memory_order_relaxed);
    // Counts checks in a row with no new period, and any progress resets it. With stallChecks 4
    // and the count stuck for four checks, m_quietChecks reaches 4 and the device is replaced; if
    // no period has ever arrived, that takes 12 checks.
    m_quietChecks = periods == m_periodsSeen ? m_quietChecks + 1 : 0;
    m_periodsSeen = periods;
    // A server may take a moment to deliver its first period: three times the patience.
    const int patience = periods == 0 ? 3 * stallChecks : stallChecks;
    if (!m_device->failed() && m_quietChecks < patience) {
        return false;
    }
    m_quietChecks = 0;
    // The old device is stopped before its replacement is made and started.
    m_device->stop();
    // Same rate and period, so the rings and the pipeline carry on unchanged.
    m_device = std::make_unique<NullDevice>(m_device->sampleRate());
    [[maybe_unused]] const DeviceError error = m_device->start(*this);
    m_silent = true;
    return true;
}

} // namespace iax2
