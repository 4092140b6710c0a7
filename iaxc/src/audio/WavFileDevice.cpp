#include "WavFileDevice.h"

#include "DevicePeriod.h"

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
    m_mic.assign(periodSamplesAt(m_sampleRate), 0);
    m_speaker.assign(m_mic.size(), 0);
    m_thread.start(kDevicePeriod, [this, &callback] { runPeriod(callback); });
    return DeviceError::None;
}

DeviceError WavFileDevice::openFiles()
{
    m_hasMic = !m_config.micFile.empty();
    m_hasSpeaker = !m_config.speakerFile.empty();
    m_micFinished = !m_hasMic;
    m_speakerFailed = false;
    if (m_hasMic) {
        if (const DeviceError error = m_reader.open(m_config.micFile); error != DeviceError::None) {
            return error;
        }
        m_sampleRate = m_reader.sampleRate();
    }
    return m_hasSpeaker ? m_writer.create(m_config.speakerFile, m_sampleRate) : DeviceError::None;
}

void WavFileDevice::runPeriod(AudioCallback& callback)
{
    std::size_t got = 0;
    if (m_hasMic && !m_micFinished) {
        got = m_reader.read(m_mic);
        m_micFinished = got < m_mic.size();
    }
    std::fill(m_mic.begin() + static_cast<std::ptrdiff_t>(got), m_mic.end(), 0);
    std::fill(m_speaker.begin(), m_speaker.end(), 0);
    callback.onPeriod(m_mic, m_speaker);
    if (m_hasSpeaker && !m_speakerFailed && m_writer.write(m_speaker) != DeviceError::None) {
        m_speakerFailed = true;
    }
}

} // namespace iax2
