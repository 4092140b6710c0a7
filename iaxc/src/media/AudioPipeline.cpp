#include "AudioPipeline.h"

#include "Gain.h"

#include <algorithm>

namespace iax2 {
namespace {

constexpr std::size_t kFifoFrames = 8; // slack for a late tick or a rate mismatch

} // namespace

AudioPipeline::AudioPipeline(Codec& codec, RingBridge& bridge, int deviceRate)
    : m_codec(codec), m_micRing(bridge.micRing()), m_speakerRing(bridge.speakerRing()),
      m_playout(codec), m_mic(codec.sampleRate(), codec.frameSamples()),
      m_toCodec(deviceRate, codec.sampleRate()), m_toDevice(codec.sampleRate(), deviceRate),
      m_captured(kFifoFrames * codec.frameSamples()),
      m_toPlay(kFifoFrames * bridge.speakerRing().frameSamples()),
      m_devicePeriod(bridge.micRing().frameSamples()),
      m_speakerPeriod(bridge.speakerRing().frameSamples()),
      m_resampled(std::max(m_toCodec.maxOutputFor(m_devicePeriod.size()),
                           m_toDevice.maxOutputFor(codec.frameSamples()))),
      m_codecFrame(codec.frameSamples()), m_echoReference(codec.frameSamples()),
      m_payload(codec.maxPayloadBytes())
{
}

void AudioPipeline::receive(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
                            std::optional<std::uint32_t> durationMs)
{
    m_playout.receive(payload, timestampMs, durationMs);
}

void AudioPipeline::tick(const PayloadSink& send)
{
    playOneFrame();
    captureAll(send);
}

void AudioPipeline::playOneFrame(bool skip)
{
    // Pull every tick even when the speaker ring is full, so the jitter buffer keeps time.
    static_cast<void>(m_playout.pull(m_codecFrame));
    if (skip) {
        ++m_skippedSpeaker;
        std::fill(m_echoReference.begin(), m_echoReference.end(), 0); // nothing was played
        return;
    }
    applyGain(m_codecFrame, m_outputLevel);
    std::copy(m_codecFrame.begin(), m_codecFrame.end(), m_echoReference.begin());
    const auto resampled = m_toDevice.process(m_codecFrame, m_resampled);
    if (!resampled || !m_toPlay.push(std::span(m_resampled).first(*resampled))) {
        ++m_droppedSpeaker;
        return;
    }
    while (m_toPlay.pop(m_speakerPeriod)) {
        if (!m_speakerRing.push(m_speakerPeriod)) {
            ++m_droppedSpeaker;
        }
    }
}

void AudioPipeline::pump(const PayloadSink& send)
{
    // Each captured period is answered by one to play, so in the steady state the device has
    // emptied the speaker ring when we get here. Anything left is delay that would stay for
    // good (a late pump lets the device run dry, then catches up with two frames at once):
    // skip that many frames to win it back.
    std::size_t surplus = m_speakerRing.size();
    while (m_micRing.pop(m_devicePeriod)) {
        const bool skip = surplus > 0;
        surplus -= skip ? 1 : 0;
        playOneFrame(skip);
        capture(send);
    }
}

void AudioPipeline::captureAll(const PayloadSink& send)
{
    while (m_micRing.pop(m_devicePeriod)) {
        capture(send);
    }
}

void AudioPipeline::capture(const PayloadSink& send)
{
    const auto resampled = m_toCodec.process(m_devicePeriod, m_resampled);
    if (resampled) {
        static_cast<void>(m_captured.push(std::span(m_resampled).first(*resampled)));
    }
    while (m_captured.pop(m_codecFrame)) {
        m_mic.process(m_codecFrame, m_echoReference);
        applyGain(m_codecFrame, m_inputLevel);
        const CodecResult encoded = m_codec.encode(m_codecFrame, m_payload);
        if (encoded.ok()) {
            send(std::span(m_payload).first(encoded.count));
        }
    }
}

} // namespace iax2
