#pragma once
// Engines with WAV-file sound cards talking over loopback, and the files they leave behind.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../iaxc_api/ClientFixture.h"

namespace iax2::testing {

struct Audio
{
    int rate = 0;
    std::vector<std::int16_t> samples;

    // Samples from `from` seconds on, `seconds` long (clipped to what there is).
    [[nodiscard]] std::span<const std::int16_t> window(double from, double seconds) const;
    // Seconds into the file where the first 10 ms block louder than `level` RMS starts.
    [[nodiscard]] std::optional<double> onset(double level) const;
};

void writeWav(const std::filesystem::path& path, std::span<const std::int16_t> samples, int rate);
[[nodiscard]] Audio readWav(const std::filesystem::path& path);

// A temporary directory removed with the object.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const
    {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

// Microphone and speaker files, no clean-up filters (they would colour the measurements).
[[nodiscard]] EngineOptions filePhone(const std::filesystem::path& mic,
                                      const std::filesystem::path& speaker,
                                      std::uint64_t formats = 0);

class Phone
{
public:
    explicit Phone(EngineOptions options);
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    [[nodiscard]] Engine& engine() { return *m_engine; }
    [[nodiscard]] EventRecorder& events() { return m_events; }
    [[nodiscard]] std::string address() const;
    // When the last call's device started (its IAXC_EVENT_AUDIO), if it did.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> deviceStarted();
    // Whether this WAV recording kept real time from the device's start to the hang-up: a
    // device thread starved by a loaded machine restarts its clock and writes less.
    [[nodiscard]] bool keptTime(const std::filesystem::path& recording);

private:
    EventRecorder m_events;
    std::mutex m_startedMutex;
    std::optional<std::chrono::steady_clock::time_point> m_deviceStarted;
    std::optional<std::chrono::steady_clock::time_point> m_callEnded;
    std::unique_ptr<Engine> m_engine;
};

struct CallScript
{
    std::chrono::milliseconds talk{2000};
    // Runs on the test thread at these times after the answer.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> steps;
};

[[nodiscard]] inline CallScript talkFor(std::chrono::milliseconds talk)
{
    CallScript script;
    script.talk = talk;
    return script;
}

// The caller dials the callee at `via` (its own address when empty), the callee answers, both
// talk, the caller hangs up; returns once both lines are free again.
void runCall(Phone& caller, Phone& callee, const CallScript& script, const std::string& via = {});

} // namespace iax2::testing
