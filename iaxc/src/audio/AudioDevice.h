#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace iax2 {

// Runs on the device's audio thread once per period. It must not block, lock or
// allocate: it only exchanges frames with the engine through pre-allocated rings.
class AudioCallback
{
public:
    virtual ~AudioCallback() = default;
    // mic holds what was captured; fill speaker with what to play. Both are one period.
    virtual void onPeriod(std::span<const std::int16_t> mic,
                          std::span<std::int16_t> speaker) noexcept = 0;
};

enum class DeviceError
{
    None,
    NotFound,  // no such device or file
    BadFormat, // the device or file cannot give 16-bit mono
    Io,        // reading or writing failed
    AlreadyRunning,
};

// A full-duplex 16-bit mono sound device. start() and stop() come from the engine thread.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;

    [[nodiscard]] virtual std::string_view name() const = 0;
    // Valid after a successful start().
    [[nodiscard]] virtual int sampleRate() const = 0;
    [[nodiscard]] virtual std::size_t periodSamples() const = 0;

    [[nodiscard]] virtual DeviceError start(AudioCallback& callback) = 0;
    // Returns once the callback will not run again. Safe to call when stopped.
    virtual void stop() = 0;
    // The device stopped on its own while running (its server went away); stop() still applies.
    [[nodiscard]] virtual bool failed() const { return false; }
};

} // namespace iax2
