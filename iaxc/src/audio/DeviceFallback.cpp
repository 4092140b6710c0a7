/*
 * Starts one device and, when it is absent or refuses to start, starts a null device in its place
 * while still reporting why the preferred one failed.
 */
#include "DeviceFallback.h"

#include "NullDevice.h"

namespace iax2 {

StartedDevice startWithFallback(std::unique_ptr<AudioDevice> preferred, AudioCallback& callback,
                                int fallbackRate)
{
    // NotFound stands for an absent preferred device, so a null pointer reports as missing rather
    // than None.
    DeviceError error = DeviceError::NotFound;
    if (preferred) {
        error = preferred->start(callback);
        if (error == DeviceError::None) {
            return {std::move(preferred), error};
        }
    }
    auto fallback = std::make_unique<NullDevice>(fallbackRate);
    // A null device has nothing that can fail to open.
    [[maybe_unused]] const DeviceError nullError = fallback->start(callback);
    return {std::move(fallback), error};
}

} // namespace iax2
