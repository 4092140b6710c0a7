/*
 * Runs a silent device on a PeriodThread, handing the callback one buffer pair sized for a 20 ms
 * period each time, e.g. 160 samples at 8000 Hz.
 */
#include "NullDevice.h"

#include "DevicePeriod.h"

namespace iax2 {

NullDevice::NullDevice(int sampleRate, std::unique_ptr<PeriodClock> clock)
    : m_sampleRate(sampleRate), m_mic(periodSamplesAt(sampleRate)),
      m_speaker(periodSamplesAt(sampleRate)), m_thread(std::move(clock))
{
}

DeviceError NullDevice::start(AudioCallback& callback)
{
    if (m_thread.running()) {
        return DeviceError::AlreadyRunning;
    }
    // The callback is captured by reference, so it must outlive stop().
    m_thread.start(kDevicePeriod, [this, &callback] { callback.onPeriod(m_mic, m_speaker); });
    return DeviceError::None;
}

} // namespace iax2
