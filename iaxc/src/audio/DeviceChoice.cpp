/*
 * Builds the ordered list of unstarted devices that a call should try for the chosen backend. The
 * file and null backends each give exactly one device at the codec's rate. Auto, Pulse and
 * PortAudio go through addHardware at the configured hardware rate, so those devices may run at a
 * rate other than the codec's.
 */
#include "DeviceChoice.h"

#include "NullDevice.h"
#include "PortAudioDevice.h"
#include "PulseDevice.h"
#include "WavFileDevice.h"

namespace iax2 {
namespace {

void addHardware(std::vector<std::unique_ptr<AudioDevice>>& out, AudioBackend backend, int rate)
{
    // Auto adds both hardware devices with Pulse first, while a specific backend adds only its
    // own.
    if (backend == AudioBackend::Auto || backend == AudioBackend::Pulse) {
        out.push_back(std::make_unique<PulseDevice>(PulseDevice::Config{.sampleRate = rate}));
    }
    // PortAudio reaches a sound server only through ALSA's plugin, where full duplex has been
    // seen to stall; it comes second, for machines without one.
    if (backend == AudioBackend::Auto || backend == AudioBackend::PortAudio) {
        out.push_back(
            std::make_unique<PortAudioDevice>(PortAudioDevice::Config{.sampleRate = rate}));
    }
}

} // namespace

std::vector<std::unique_ptr<AudioDevice>> deviceCandidates(const DeviceChoice& choice,
                                                           int codecRate)
{
    std::vector<std::unique_ptr<AudioDevice>> out;
    switch (choice.backend) {
    case AudioBackend::Files:
        out.push_back(
            std::make_unique<WavFileDevice>(WavFileDevice::Config{.micFile = choice.micFile,
                                                                  .speakerFile = choice.speakerFile,
                                                                  .sampleRate = codecRate,
                                                                  .convertMic = true}));
        break;
    case AudioBackend::Null:
        out.push_back(std::make_unique<NullDevice>(codecRate));
        break;
    // Auto, Pulse and PortAudio all land here, and addHardware decides which of the two hardware
    // devices to add.
    default:
        addHardware(out, choice.backend, choice.hardwareRate);
        break;
    }
    return out;
}

} // namespace iax2
