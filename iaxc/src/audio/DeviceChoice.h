#pragma once

#include "AudioDevice.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace iax2 {

enum class AudioBackend
{
    Auto,      // the sound server if one runs, else PortAudio, else silence
    Pulse,     // PulseAudio (or PipeWire's pulse server) through libpulse
    PortAudio, // ALSA or JACK through PortAudio
    Null,      // no sound at all
    Files,     // WAV files in place of microphone and speaker
};

struct DeviceChoice
{
    AudioBackend backend = AudioBackend::Auto;
    std::filesystem::path micFile;     // Files: played once from the answer on; empty = silence
    std::filesystem::path speakerFile; // Files: what the speaker plays; empty = discarded
    int hardwareRate = 48000;          // Pulse, PortAudio: the rate asked of the device
};

// The devices to try for a call whose codec runs at codecRate, best first, none started.
// File devices run at the codec's rate, so a recording is at the call's rate.
[[nodiscard]] std::vector<std::unique_ptr<AudioDevice>> deviceCandidates(const DeviceChoice& choice,
                                                                         int codecRate);

} // namespace iax2
