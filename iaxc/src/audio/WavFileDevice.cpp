/*
 * Runs a sound card backed by files. start opens the files, then sizes the period buffers and
 * hands runPeriod to the period thread. Each period takes the next stretch of mic audio, either
 * from the reader or from a copy converted in full, pads it with silence, lets the callback fill
 * the speaker buffer and appends that buffer to the speaker file.
 */
#include "WavFileDevice.h"

#include "DevicePeriod.h"
#include "RateConvert.h"

#include <algorithm>

namespace iax2 {

WavFileDevice::WavFileDevice(Config config, std::unique_ptr<PeriodClock> clock)
    : m_config(std::move(config)), m_sampleRate(m_config.sampleRate), m_thread(std::move(clock))
{
}

DeviceError WavFileDevice::start(AudioCallback& callback)
{
    if (m_thread.running()) {
        return DeviceError::AlreadyRunning;
    }
    if (const DeviceError error = openFiles(); error != DeviceError::None) {
        return error;
    }
    // Sized only after openFiles, because openMic may replace m_sampleRate with the mic file's own
    // rate.
    m_mic.assign(periodSamplesAt(m_sampleRate), 0);
    m_speaker.assign(m_mic.size(), 0);
    // The lambda holds callback by reference, so the caller's callback must outlive the thread
    // until stop.
    m_thread.start(kDevicePeriod, [this, &callback] { runPeriod(callback); });
    return DeviceError::None;
}

DeviceError WavFileDevice::openFiles()
{
    // Flags are reset on each start; with no mic file the mic counts as finished at once, so
    // runPeriod never reads.
    m_hasMic = !m_config.micFile.empty();
    m_hasSpeaker = !m_config.speakerFile.empty();
    m_micFinished = !m_hasMic;
    m_speakerFailed = false;
    if (m_hasMic) {
        if (const DeviceError error = openMic(); error != DeviceError::None) {
            return error;
        }
    }
    // A mic error returns above, before the speaker file is created.
    return m_hasSpeaker ? m_writer.create(m_config.speakerFile, m_sampleRate) : DeviceError::None;
}

DeviceError WavFileDevice::openMic()
{
    if (const DeviceError error = m_reader.open(m_config.micFile); error != DeviceError::None) {
        return error;
    }
    // Converts only when asked and the rates differ; otherwise the device adopts the file's rate.
    m_useConverted = m_config.convertMic && m_reader.sampleRate() != m_config.sampleRate;
    if (!m_useConverted) {
        m_sampleRate = m_reader.sampleRate();
        return DeviceError::None;
    }
    // Read whole here, so the audio thread only copies.
    std::vector<std::int16_t> original;
    std::vector<std::int16_t> chunk(4096);
    // Stops on the first short read: a 10000-sample file reads 4096, 4096, then 1808, and that
    // third read ends the loop.
    for (std::size_t got = chunk.size(); got == chunk.size();) {
        got = m_reader.read(chunk);
        original.insert(original.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    }
    m_converted = convertRate(original, m_reader.sampleRate(), m_config.sampleRate);
    m_convertedAt = 0;
    m_sampleRate = m_config.sampleRate;
    return DeviceError::None;
}

std::size_t WavFileDevice::readMic()
{
    if (!m_useConverted) {
        return m_reader.read(m_mic);
    }
    // At most one period; m_convertedAt only grows by what was copied, so the subtraction cannot
    // wrap.
    const std::size_t got = std::min(m_mic.size(), m_converted.size() - m_convertedAt);
    std::copy_n(m_converted.begin() + static_cast<long>(m_convertedAt), got, m_mic.begin());
    m_convertedAt += got;
    return got;
}

void WavFileDevice::runPeriod(AudioCallback& callback)
{
    std::size_t got = 0;
    if (m_hasMic && !m_micFinished) {
        got = readMic();
        // A short read marks the end; later periods skip reading and send pure silence.
        m_micFinished = got < m_mic.size();
    }
    // Zeroes the tail after a short read, and the whole buffer once the mic is finished, since got
    // then stays 0.
    std::fill(m_mic.begin() + static_cast<std::ptrdiff_t>(got), m_mic.end(), 0);
    std::fill(m_speaker.begin(), m_speaker.end(), 0);
    callback.onPeriod(m_mic, m_speaker);
    // After one failed write the speaker file is left alone while the call goes on.
    if (m_hasSpeaker && !m_speakerFailed && m_writer.write(m_speaker) != DeviceError::None) {
        m_speakerFailed = true;
    }
}

} // namespace iax2
