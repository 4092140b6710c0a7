/*
 * Tests how CallAudio picks its device and replaces one that goes wrong. StuckDevice starts with a
 * chosen result and then never runs a period, which behaves like a device that fails to open,
 * stalls, or reports failure. In each such case CallAudio must switch to the null device and
 * report the call as silent. The null device runs periods, so later checks leave it in place.
 */
#include "media/CallAudio.h"
#include "media/CodecRegistry.h"

#include <gtest/gtest.h>

using namespace iax2;

namespace {

// A device that opens (or not) and then never runs a period, as a stalled server does.
class StuckDevice final : public AudioDevice
{
public:
    explicit StuckDevice(DeviceError startResult, bool failed = false)
        : m_startResult(startResult), m_failed(failed)
    {
    }
    [[nodiscard]] std::string_view name() const override { return "stuck"; }
    [[nodiscard]] int sampleRate() const override { return 48000; }
    [[nodiscard]] std::size_t periodSamples() const override { return 960; }
    // The callback is neither stored nor called, so no period ever runs.
    [[nodiscard]] DeviceError start(AudioCallback&) override { return m_startResult; }
    void stop() override {}
    [[nodiscard]] bool failed() const override { return m_failed; }

private:
    DeviceError m_startResult;
    bool m_failed;
};

std::vector<std::unique_ptr<AudioDevice>> oneDevice(std::unique_ptr<AudioDevice> device)
{
    std::vector<std::unique_ptr<AudioDevice>> devices;
    devices.push_back(std::move(device));
    return devices;
}

CallAudio ulawCall(std::vector<std::unique_ptr<AudioDevice>> devices)
{
    // Each call built here passes nullptr as the last argument.
    return CallAudio(createCodec(MediaFormat::Ulaw), maskOf(MediaFormat::Ulaw), std::move(devices),
                     nullptr);
}

TEST(CallAudio, NoDeviceThatOpensMeansASilentCall)
{
    // An empty device list and a single device whose start fails must both end in the silent null
    // device.
    for (const bool anyDevice : {false, true}) {
        const CallAudio audio =
            ulawCall(anyDevice ? oneDevice(std::make_unique<StuckDevice>(DeviceError::NotFound))
                               : std::vector<std::unique_ptr<AudioDevice>>{});
        EXPECT_TRUE(audio.silent());
        EXPECT_EQ(audio.deviceName(), "null");
    }
}

TEST(CallAudio, ADeviceThatStallsOrFailsIsReplacedBySilence)
{
    struct Case
    {
        bool failed;
        int checksUntilReplaced;
    };
    for (const Case c : {Case{false, 12}, Case{true, 1}}) { // never a period: 3 x 4 checks
        CallAudio audio =
            ulawCall(oneDevice(std::make_unique<StuckDevice>(DeviceError::None, c.failed)));
        EXPECT_FALSE(audio.silent());
        EXPECT_EQ(audio.deviceName(), "stuck");
        // checks counts calls to replaceFailedDevice, including the first one. The cap of 20 ends
        // the loop if replacement never comes.
        int checks = 1;
        while (!audio.replaceFailedDevice() && checks < 20) {
            ++checks;
        }
        // A device reporting failure is replaced on the first check, a stalled one on the twelfth.
        EXPECT_EQ(checks, c.checksUntilReplaced);
        EXPECT_TRUE(audio.silent());
        EXPECT_EQ(audio.deviceName(), "null");
        // The null device runs periods, so it is not replaced in turn.
        EXPECT_FALSE(audio.replaceFailedDevice(1000));
    }
}

} // namespace
