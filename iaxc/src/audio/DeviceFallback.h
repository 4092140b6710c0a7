#pragma once

#include "AudioDevice.h"

#include <memory>

namespace iax2 {

struct StartedDevice
{
    std::unique_ptr<AudioDevice> device;            // running; never null
    DeviceError preferredError = DeviceError::None; // why the preferred one was not used
};

// Starts the preferred device, or a null device at the same rate when it cannot
// start: a missing sound card must never stop a call.
[[nodiscard]] StartedDevice startWithFallback(std::unique_ptr<AudioDevice> preferred,
                                              AudioCallback& callback, int fallbackRate = 8000);

} // namespace iax2
