/*
 * Synthesizes a sine tone one codec frame at a time into a reused PCM buffer and encodes it into a
 * reused payload buffer. The span it returns therefore stays valid only until the next call.
 */
#include "testpeer/ToneSource.h"

#include <cmath>
#include <numbers>

#include "media/CodecRegistry.h"

namespace iax2::testpeer {
namespace {

constexpr double kToneHz = 1000.0;
constexpr double kAmplitude = 8000.0; // about -12 dBFS: clearly audible, far from clipping

} // namespace

std::unique_ptr<ToneSource> ToneSource::create(MediaFormat format)
{
    auto codec = createCodec(format);
    return codec ? std::make_unique<ToneSource>(std::move(codec)) : nullptr;
}

ToneSource::ToneSource(std::unique_ptr<Codec> codec)
    : m_codec(std::move(codec)), m_pcm(m_codec->frameSamples()),
      m_payload(m_codec->maxPayloadBytes())
{
}

std::span<const std::uint8_t> ToneSource::nextFrame()
{
    const double step = 2.0 * std::numbers::pi * kToneHz / m_codec->sampleRate();
    for (std::int16_t& sample : m_pcm) {
        sample =
            static_cast<std::int16_t>(kAmplitude * std::sin(step * static_cast<double>(m_sample)));
        // The counter wraps each second. At 8000 Hz the phase advances by pi/4 per sample, and
        // after 8000 samples exactly 1000 whole cycles have passed, so the wrap causes no jump.
        m_sample = (m_sample + 1) % static_cast<std::uint64_t>(m_codec->sampleRate());
    }
    const CodecResult encoded = m_codec->encode(m_pcm, m_payload);
    return encoded.ok() ? std::span<const std::uint8_t>(m_payload.data(), encoded.count)
                        : std::span<const std::uint8_t>();
}

} // namespace iax2::testpeer
