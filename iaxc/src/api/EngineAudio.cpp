// The engine's sound, on the processing thread: a device opens when a call is answered and
// closes when it ends; the audio thread's wake-ups pump each call's pipeline.
#include <algorithm>
#include <cstring>

#include "api/Engine.h"
#include "media/CodecRegistry.h"

namespace iax2 {
namespace {

// How often a running call's device is checked for having died under it.
constexpr Millis kDeviceCheck{250};

// Copies at most IAXC_EVENT_BUFSIZ - 1 bytes and always writes the terminator, so a long device
// name is cut short instead of overrunning the event field; an empty name gives an empty string.
void copyName(char (&out)[IAXC_EVENT_BUFSIZ], const std::string& text)
{
    const std::size_t length = std::min(text.size(), sizeof out - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// The format bitmask is cast straight to MediaFormat; a null codec tells the caller the format
// cannot be played.
std::unique_ptr<Codec> codecFor(std::uint64_t format)
{
    return createCodec(static_cast<MediaFormat>(format));
}

} // namespace

// Muting zeroes only the copy handed to the pipeline, so the stored output level survives and
// unmuting restores it.
MediaControls Engine::controls() const
{
    MediaControls controls = m_options.controls;
    if (m_options.outputMuted) {
        controls.outputLevel = 0.0f;
    }
    return controls;
}

// Reached on each state change that carries the complete bit, so the occupied-slot check makes
// repeats harmless. A format without a codec leaves the call without sound. Devices are picked for
// the codec's sample rate, and arming the device timer starts the periodic check in checkDevices.
void Engine::openAudio(Call& call)
{
    auto& slot = m_audio[static_cast<std::size_t>(call.line())];
    auto codec = codecFor(call.format());
    if (slot || !codec) {
        return;
    }
    const int rate = codec->sampleRate();
    slot = std::make_unique<CallAudio>(std::move(codec), call.format(),
                                       deviceCandidates(m_options.audio, rate), &m_audioWake);
    emitAudio(*slot);
    m_loop.arm(m_deviceTimer, m_clock.now() + kDeviceCheck);
}

// The range check lets a refused call's line of -1 pass through harmlessly.
void Engine::closeAudio(int line)
{
    if (line >= 0 && static_cast<std::size_t>(line) < m_audio.size()) {
        m_audio[static_cast<std::size_t>(line)].reset();
    }
}

void Engine::emitAudio(const CallAudio& audio)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_AUDIO;
    event.ev.audio.status = audio.silent() ? IAXC_AUDIO_NO_DEVICE : IAXC_AUDIO_OK;
    copyName(event.ev.audio.device, audio.deviceName());
    emit(event);
}

// Voice that arrives before the call's audio is open is dropped.
void Engine::onVoice(Call& call, const InboundFrame& frame)
{
    auto& audio = m_audio[static_cast<std::size_t>(call.line())];
    if (!audio) {
        return;
    }
    // A peer that switches format mid-call gets a new codec; an unplayable format keeps the old
    // codec and drops only this frame.
    if (frame.subclass != audio->format()) {
        auto codec = codecFor(frame.subclass);
        if (!codec) {
            return; // a format we never offered: nothing sensible to play
        }
        audio->changeFormat(std::move(codec), frame.subclass);
    }
    audio->receive(frame.payload, frame.timestamp);
}

// Draining before pumping means a wake-up raised during the pass triggers another pass instead of
// being swallowed. The controls are read once for all lines.
void Engine::onAudioWake()
{
    m_audioWake.drain();
    const MediaControls now = controls();
    for (std::size_t line = 0; line < m_audio.size(); ++line) {
        CallAudio* audio = m_audio[line].get();
        if (audio == nullptr) {
            continue;
        }
        // Encoded audio for a line whose call is already gone is discarded.
        Call* call = m_lines[line].get();
        audio->pump(now, [call, audio](std::span<const std::uint8_t> payload) {
            if (call != nullptr) {
                call->sendVoice(audio->format(), payload, Codec::kFrameMs);
            }
        });
    }
}

// The timer is re-armed only while some call has audio; once every call's audio is closed it
// lapses until the next openAudio.
void Engine::checkDevices()
{
    bool any = false;
    for (auto& audio : m_audio) {
        if (audio) {
            any = true;
            if (audio->replaceFailedDevice()) {
                emitAudio(*audio);
            }
        }
    }
    if (any) {
        m_loop.arm(m_deviceTimer, m_clock.now() + kDeviceCheck);
    }
}

} // namespace iax2
