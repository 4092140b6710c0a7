/*
 * Opens one full-duplex 16-bit mono PortAudio stream, on JACK's defaults when JACK has both an
 * input and an output, else on the library's defaults. start() initialises the library and opens
 * the stream, and any failure after initialising runs stop(), which closes the stream and
 * terminates the library. Each start therefore leaves either a running stream or nothing open. The
 * stream callback forwards each full period to the AudioCallback, and failed() watches for the
 * stream ending without stop().
 */
#include "PortAudioDevice.h"

#include "DevicePeriod.h"
#include "ThreadName.h"

#include <portaudio.h>

#include <algorithm>

namespace iax2 {
namespace {

PaStreamParameters parameters(PaDeviceIndex device, bool input)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = 1;
    p.sampleFormat = paInt16;
    // Asks for the device's default high latency, or 0.1 s when the device gives no info.
    p.suggestedLatency =
        info == nullptr ? 0.1
                        : (input ? info->defaultHighInputLatency : info->defaultHighOutputLatency);
    return p;
}

} // namespace

PortAudioDevice::PortAudioDevice(Config config) : m_config(config) {}

PortAudioDevice::~PortAudioDevice()
{
    stop();
}

DeviceError PortAudioDevice::start(AudioCallback& callback)
{
    if (m_stream != nullptr) {
        return DeviceError::AlreadyRunning;
    }
    if (Pa_Initialize() != paNoError) {
        return DeviceError::NotFound;
    }
    // This is set before open so that a failed open still reaches Pa_Terminate through stop().
    m_initialised = true;
    const DeviceError error = open(callback);
    if (error != DeviceError::None) {
        stop();
    }
    return error;
}

DeviceError PortAudioDevice::open(AudioCallback& callback)
{
    // A running JACK server is where the user wants sound; otherwise the default (ALSA).
    PaDeviceIndex in = Pa_GetDefaultInputDevice();
    PaDeviceIndex out = Pa_GetDefaultOutputDevice();
    const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
    const PaHostApiInfo* jackInfo = jack >= 0 ? Pa_GetHostApiInfo(jack) : nullptr;
    if (jackInfo != nullptr && jackInfo->defaultInputDevice != paNoDevice &&
        jackInfo->defaultOutputDevice != paNoDevice) {
        in = jackInfo->defaultInputDevice;
        out = jackInfo->defaultOutputDevice;
    }
    if (in == paNoDevice || out == paNoDevice) {
        return DeviceError::NotFound;
    }
    const PaStreamParameters input = parameters(in, true);
    const PaStreamParameters output = parameters(out, false);
    m_rate = m_config.sampleRate;
    // When the asked rate is refused, the output device's default rate is used instead: asking for
    // 48000 with a default of 44100 gives 44100 and a period of 882 samples instead of 960. A zero
    // or missing default gives BadFormat.
    if (Pa_IsFormatSupported(&input, &output, m_rate) != paFormatIsSupported) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(out);
        m_rate = info != nullptr ? static_cast<int>(info->defaultSampleRate) : 0;
    }
    if (m_rate <= 0) {
        return DeviceError::BadFormat;
    }
    // One 20 ms period at the chosen rate sets both the stream's frames per buffer and the length
    // of the silent mic. The flags are reset so a restart does not carry over the last run's
    // state.
    m_silence.assign(periodSamplesAt(m_rate), 0);
    m_callback = &callback;
    m_named = false;
    m_failed = false;
    m_stopping = false;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(
            &stream, &input, &output, m_rate, m_silence.size(), paNoFlag,
            [](const void* i, void* o, unsigned long n, const PaStreamCallbackTimeInfo* t,
               PaStreamCallbackFlags f, void* self) { return onStream(i, o, n, t, f, self); },
            this) != paNoError) {
        return DeviceError::NotFound;
    }
    // The stream is stored before starting it, so a Pa_StartStream failure still closes it through
    // stop().
    m_stream = stream;
    Pa_SetStreamFinishedCallback(stream, &PortAudioDevice::onFinished);
    return Pa_StartStream(stream) == paNoError ? DeviceError::None : DeviceError::Io;
}

int PortAudioDevice::onStream(const void* input, void* output, unsigned long frames,
                              const void* /*timeInfo*/, unsigned long /*flags*/, void* self)
{
    auto& device = *static_cast<PortAudioDevice*>(self);
    if (!device.m_named) {
        device.m_named = true; // PortAudio made the thread; name it on its first period
        nameThisThread("iaxc-portaudio");
    }
    auto* speaker = static_cast<std::int16_t*>(output);
    // Only whole periods reach the callback, because it is promised exactly periodSamples on each
    // side.
    if (frames != device.m_silence.size()) {
        std::fill_n(speaker, frames, 0); // PortAudio keeps the asked size; never seen otherwise
        return paContinue;
    }
    const auto* mic =
        input != nullptr ? static_cast<const std::int16_t*>(input) : device.m_silence.data();
    device.m_callback->onPeriod(std::span(mic, frames), std::span(speaker, frames));
    return paContinue;
}

void PortAudioDevice::onFinished(void* self)
{
    auto& device = *static_cast<PortAudioDevice*>(self);
    // stop() sets m_stopping first, so a finish that stop() causes is not taken for a failure.
    if (!device.m_stopping.load()) {
        device.m_failed = true; // the stream ended without being asked
    }
}

bool PortAudioDevice::failed() const
{
    // A host API error ends the stream's thread without the finished callback on some backends.
    return m_failed.load() || (m_stream != nullptr && Pa_IsStreamActive(m_stream) != 1);
}

void PortAudioDevice::stop()
{
    m_stopping = true;
    if (m_stream != nullptr) {
        Pa_StopStream(m_stream);
        Pa_CloseStream(m_stream);
        m_stream = nullptr;
    }
    if (m_initialised) {
        Pa_Terminate();
        m_initialised = false;
    }
}

} // namespace iax2
