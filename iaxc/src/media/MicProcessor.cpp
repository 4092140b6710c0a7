/*
 * Runs the microphone through the Speex echo canceller and preprocessor. State owns both library
 * objects and a one-frame buffer. configure() switches denoise, AGC and the echo link on or off.
 * process() cancels echo into that buffer, copies the result back over mic, then runs the
 * preprocessor in place.
 */
#include "MicProcessor.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <vector>

namespace iax2 {

struct MicProcessor::State
{
    SpeexEchoState* echo = nullptr;
    SpeexPreprocessState* preprocess = nullptr;
    std::vector<std::int16_t> cleaned;

    // The echo tail is given in samples: 8000 Hz with 200 ms gives 1600.
    State(int sampleRate, std::size_t frameSamples, int tailMs)
        : echo(speex_echo_state_init(static_cast<int>(frameSamples), sampleRate * tailMs / 1000)),
          preprocess(speex_preprocess_state_init(static_cast<int>(frameSamples), sampleRate)),
          cleaned(frameSamples)
    {
        speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &sampleRate);
    }
    ~State()
    {
        // The preprocessor may hold a pointer to the echo state, so it is destroyed first.
        speex_preprocess_state_destroy(preprocess);
        speex_echo_state_destroy(echo);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

MicProcessor::MicProcessor(int sampleRate, std::size_t frameSamples, int echoTailMs)
    : m_frameSamples(frameSamples),
      m_state(std::make_unique<State>(sampleRate, frameSamples, echoTailMs))
{
    // Applies the default settings. No echo reset happens here, because the stored settings
    // already have echo cancellation on.
    configure(m_settings);
}

MicProcessor::~MicProcessor() = default;

void MicProcessor::configure(const MicSettings& settings)
{
    // The reset happens only on an off-to-on switch, so toggling the other options keeps the
    // learned echo model.
    if (settings.echoCancel && !m_settings.echoCancel) {
        speex_echo_state_reset(m_state->echo); // a stale echo model would distort speech
    }
    m_settings = settings;
    int denoise = settings.noiseSuppress ? 1 : 0;
    int agc = settings.autoGain ? 1 : 0;
    speex_preprocess_ctl(m_state->preprocess, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
    speex_preprocess_ctl(m_state->preprocess, SPEEX_PREPROCESS_SET_AGC, &agc);
    // The preprocessor also removes the echo the canceller leaves behind.
    speex_preprocess_ctl(m_state->preprocess, SPEEX_PREPROCESS_SET_ECHO_STATE,
                         settings.echoCancel ? m_state->echo : nullptr);
}

void MicProcessor::process(std::span<std::int16_t> mic, std::span<const std::int16_t> speaker)
{
    if (mic.size() != m_frameSamples || speaker.size() != m_frameSamples) {
        return;
    }
    if (m_settings.echoCancel) {
        speex_echo_cancellation(m_state->echo, mic.data(), speaker.data(), m_state->cleaned.data());
        std::copy(m_state->cleaned.begin(), m_state->cleaned.end(), mic.begin());
    }
    // The preprocessor is skipped only when every step is off.
    if (m_settings.echoCancel || m_settings.noiseSuppress || m_settings.autoGain) {
        speex_preprocess_run(m_state->preprocess, mic.data());
    }
}

} // namespace iax2
