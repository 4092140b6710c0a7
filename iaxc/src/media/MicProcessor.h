#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace iax2 {

struct MicSettings
{
    bool echoCancel = true;
    bool noiseSuppress = true;
    bool autoGain = true;
};

// Cleans up the microphone before encoding: echo cancellation against what the
// speaker played, then noise suppression and automatic gain. Each step can be
// switched on and off during a call. Engine thread only.
class MicProcessor
{
public:
    MicProcessor(int sampleRate, std::size_t frameSamples, int echoTailMs = 200);
    ~MicProcessor();
    MicProcessor(const MicProcessor&) = delete;
    MicProcessor& operator=(const MicProcessor&) = delete;

    void configure(const MicSettings& settings);
    [[nodiscard]] const MicSettings& settings() const { return m_settings; }
    [[nodiscard]] std::size_t frameSamples() const { return m_frameSamples; }

    // mic and speaker are one frame each; speaker is what played while mic was captured.
    // Wrong-sized frames are left untouched.
    void process(std::span<std::int16_t> mic, std::span<const std::int16_t> speaker);

private:
    struct State;
    std::size_t m_frameSamples;
    MicSettings m_settings;
    std::unique_ptr<State> m_state;
};

} // namespace iax2
