/*
 * Drives two libpulse simple streams, one for recording and one for playback, from its own thread.
 * start() sizes one 20 ms period, opens both streams, then launches run(). run() blocks in each
 * read, so capture sets the pace; it then calls the callback and writes the reply. stop() joins
 * the thread before freeing the streams, and failed() reports a read or write error that ended
 * run().
 */
#include "PulseDevice.h"

#include "DevicePeriod.h"
#include "ThreadName.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace iax2 {
namespace {

constexpr std::uint32_t kPlaybackPeriods = 3; // enough to ride out scheduling hiccups
// Passing (uint32_t)-1 tells libpulse to use the server's own value for that buffer field.
constexpr std::uint32_t kServerDefault = static_cast<std::uint32_t>(-1);

} // namespace

void PulseDevice::Free::operator()(pa_simple* stream) const
{
    pa_simple_free(stream);
}

PulseDevice::PulseDevice(Config config) : m_config(std::move(config)) {}

PulseDevice::~PulseDevice()
{
    stop();
}

DeviceError PulseDevice::start(AudioCallback& callback)
{
    if (m_thread.joinable()) {
        return DeviceError::AlreadyRunning;
    }
    // openStreams derives the fragment and buffer sizes from m_mic, so the buffers must be sized
    // first; at 48000 Hz a period is 960 samples, or 1920 bytes.
    m_mic.assign(periodSamplesAt(m_config.sampleRate), 0);
    m_speaker.assign(m_mic.size(), 0);
    if (const DeviceError error = openStreams(); error != DeviceError::None) {
        return error;
    }
    m_failed = false;
    m_thread = std::jthread([this, &callback](std::stop_token stop) { run(stop, callback); });
    return DeviceError::None;
}

DeviceError PulseDevice::openStreams()
{
    if (m_config.sampleRate <= 0) {
        return DeviceError::BadFormat;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(m_config.sampleRate), 1};
    const auto periodBytes = static_cast<std::uint32_t>(m_mic.size() * sizeof(std::int16_t));
    // Asks the server to deliver capture in fragments of one period.
    const pa_buffer_attr recordAttr{kServerDefault, kServerDefault, kServerDefault, kServerDefault,
                                    periodBytes};
    // Playback starts with the first period written (prebuf), so a monitor-fed microphone
    // has something to give before we wait on it.
    const pa_buffer_attr playbackAttr{kServerDefault, kPlaybackPeriods * periodBytes, periodBytes,
                                      periodBytes, kServerDefault};
    int error = 0;
    m_record.reset(pa_simple_new(nullptr, m_config.appName.c_str(), PA_STREAM_RECORD, nullptr,
                                 "call microphone", &spec, nullptr, &recordAttr, &error));
    m_playback.reset(pa_simple_new(nullptr, m_config.appName.c_str(), PA_STREAM_PLAYBACK, nullptr,
                                   "call speaker", &spec, nullptr, &playbackAttr, &error));
    // If either stream fails, both are released, so a half-open pair never stays.
    if (!m_record || !m_playback) {
        m_record.reset();
        m_playback.reset();
        return DeviceError::NotFound;
    }
    return DeviceError::None;
}

void PulseDevice::run(const std::stop_token& stop, AudioCallback& callback)
{
    nameThisThread("iaxc-pulse");
    int error = 0;
    const std::size_t bytes = m_mic.size() * sizeof(std::int16_t);
    // Start playback a period ahead so the first writes do not underrun.
    std::fill(m_speaker.begin(), m_speaker.end(), 0);
    bool ok = pa_simple_write(m_playback.get(), m_speaker.data(), bytes, &error) == 0;
    while (ok && !stop.stop_requested()) {
        ok = pa_simple_read(m_record.get(), m_mic.data(), bytes, &error) == 0;
        if (ok) {
            callback.onPeriod(m_mic, m_speaker);
            ok = pa_simple_write(m_playback.get(), m_speaker.data(), bytes, &error) == 0;
        }
    }
    // A stop request leaves ok true, so only a read or write error marks the device failed.
    m_failed = !ok;
}

void PulseDevice::stop()
{
    // The thread may be inside a blocking read, so join returns only once that read completes and
    // the loop sees the stop request.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_record.reset();
    m_playback.reset();
}

} // namespace iax2
