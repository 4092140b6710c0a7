/*
 * Hides lost audio by repeating the last pitch period of what was heard. remember feeds each good
 * frame into a history three longest periods long. On the first lost frame of a gap, fill finds
 * the pitch by autocorrelation and copies that many recent samples. It loops them at full level
 * for 10 ms, then fades to silence over 50 ms. Synthetic frames also enter the history, and the
 * first good frame after a gap is cross-faded from the loop over 4 ms.
 */
#include "Concealer.h"

#include <algorithm>
#include <cmath>

namespace iax2 {
namespace {

constexpr std::size_t kMinPitchUs = 2500;  // 400 Hz voices
constexpr std::size_t kMaxPitchUs = 15000; // 66 Hz voices
constexpr std::size_t kFullLevelMs = 10;   // repeat at full level this long
constexpr std::size_t kFadeMs = 50;        // then fade out over this long
constexpr std::size_t kJoinMs = 4;         // cross-fade back into real audio

std::size_t samplesFor(int sampleRate, std::size_t microseconds)
{
    // At 8000 Hz, 2500 µs gives 20 samples and 15000 µs gives 120.
    return static_cast<std::size_t>(sampleRate) * microseconds / 1000000;
}

} // namespace

Concealer::Concealer(int sampleRate)
    : m_sampleRate(sampleRate), m_minPitch(samplesFor(sampleRate, kMinPitchUs)),
      m_maxPitch(samplesFor(sampleRate, kMaxPitchUs)), m_history(3 * m_maxPitch, 0),
      m_period(m_maxPitch, 0)
{
}

void Concealer::remember(std::span<std::int16_t> pcm)
{
    if (m_lostSamples > 0) {
        // kJoinMs is in milliseconds but samplesFor takes microseconds, hence the factor; 4 ms at
        // 8000 Hz is 32 samples.
        const std::size_t join = std::min(pcm.size(), samplesFor(m_sampleRate, kJoinMs * 1000));
        for (std::size_t i = 0; i < join; ++i) {
            // With join 32, w runs from 1/33 to 32/33, so real audio takes over gradually.
            const float w = static_cast<float>(i + 1) / static_cast<float>(join + 1);
            const float synthetic = static_cast<float>(nextSynthetic()) * fadeGain();
            pcm[i] = static_cast<std::int16_t>(w * pcm[i] + (1 - w) * synthetic);
        }
        // Cleared only after the join, since fadeGain and nextSynthetic still use the gap's state
        // inside it.
        m_lostSamples = 0;
    }
    appendHistory(pcm);
}

CodecResult Concealer::fill(std::span<std::int16_t> pcm, std::size_t frameSamples)
{
    if (pcm.size() < frameSamples) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    // The pitch is chosen once per gap; later lost frames continue the same loop and fade.
    if (m_lostSamples == 0) {
        m_pitch = findPitch();
        std::copy(m_history.end() - static_cast<std::ptrdiff_t>(m_pitch), m_history.end(),
                  m_period.begin());
        m_periodPos = 0;
    }
    const auto frame = pcm.first(frameSamples);
    for (auto& sample : frame) {
        sample = static_cast<std::int16_t>(std::lround(nextSynthetic() * fadeGain()));
        ++m_lostSamples;
    }
    // Synthetic audio also goes into the history.
    appendHistory(frame);
    return CodecResult::done(frameSamples);
}

std::size_t Concealer::findPitch() const
{
    // The lag at which the last stretch of audio best matches itself.
    const std::size_t window = m_maxPitch;
    const auto end = m_history.size();
    std::size_t best = m_maxPitch;
    double bestScore = 0;
    // energy starts at 1 so silent history never divides by zero; with an all-silent history no
    // score beats 0 and best stays at m_maxPitch.
    for (std::size_t lag = m_minPitch; lag <= m_maxPitch; ++lag) {
        double cross = 0;
        double energy = 1;
        for (std::size_t i = end - window; i < end; ++i) {
            cross += static_cast<double>(m_history[i]) * m_history[i - lag];
            energy += static_cast<double>(m_history[i - lag]) * m_history[i - lag];
        }
        if (const double score = cross / std::sqrt(energy); score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

float Concealer::fadeGain() const
{
    const std::size_t full = samplesFor(m_sampleRate, kFullLevelMs * 1000);
    const std::size_t fade = samplesFor(m_sampleRate, kFadeMs * 1000);
    if (m_lostSamples <= full) {
        return 1.0f;
    }
    const std::size_t into = m_lostSamples - full;
    // At 8000 Hz, full is 80 and fade is 400: the first 80 lost samples play at 1.0, sample 280
    // plays at 0.5, and from 480 on there is silence.
    return into >= fade ? 0.0f : 1.0f - static_cast<float>(into) / static_cast<float>(fade);
}

std::int16_t Concealer::nextSynthetic()
{
    const std::int16_t sample = m_period[m_periodPos];
    // Wraps at m_pitch, not at m_period's size, so only the copied pitch period loops.
    m_periodPos = (m_periodPos + 1) % m_pitch;
    return sample;
}

void Concealer::appendHistory(std::span<const std::int16_t> pcm)
{
    // Shifts the newest keep samples to the front, then puts the end of pcm after them; a pcm as
    // long as the history or longer replaces it completely.
    const auto keep =
        pcm.size() >= m_history.size() ? std::size_t{0} : m_history.size() - pcm.size();
    std::copy(m_history.end() - static_cast<std::ptrdiff_t>(keep), m_history.end(),
              m_history.begin());
    const auto recent = pcm.last(std::min(pcm.size(), m_history.size()));
    std::copy(recent.begin(), recent.end(), m_history.begin() + static_cast<std::ptrdiff_t>(keep));
}

} // namespace iax2
