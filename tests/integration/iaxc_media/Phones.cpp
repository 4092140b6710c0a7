/*
 * Helpers for phones whose microphone and speaker are WAV files. Audio and the WAV functions move
 * samples to and from disk, and ScratchDir holds those files. filePhone builds engine options that
 * route a phone's sound through WAV files. Phone timestamps device start and call end from engine
 * events, and keptTime compares that wall time with the recording's length to reject runs where
 * the device fell behind. runCall drives one call from dialling until both lines are free.
 */
#include "Phones.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "audio/WavFile.h"

namespace iax2::testing {

namespace fs = std::filesystem;

std::span<const std::int16_t> Audio::window(double from, double seconds) const
{
    // Capping start at size() keeps size() - start from wrapping. Example: 1000 samples at 8000
    // Hz, from 0.1 s (800) for 0.5 s (4000) gives 200 samples.
    const auto start = std::min(samples.size(), static_cast<std::size_t>(from * rate));
    const auto length = std::min(samples.size() - start, static_cast<std::size_t>(seconds * rate));
    return std::span(samples).subspan(start, length);
}

std::optional<double> Audio::onset(double level) const
{
    // The blocks are 10 ms long. The block > 0 guard returns nullopt for rates under 100,
    // including the rate 0 that readWav leaves behind when it fails.
    const auto block = static_cast<std::size_t>(rate / 100);
    for (std::size_t at = 0; block > 0 && at + block <= samples.size(); at += block) {
        double energy = 0;
        for (std::size_t i = at; i < at + block; ++i) {
            energy += static_cast<double>(samples[i]) * samples[i];
        }
        if (std::sqrt(energy / static_cast<double>(block)) > level) {
            return static_cast<double>(at) / rate;
        }
    }
    return std::nullopt;
}

void writeWav(const fs::path& path, std::span<const std::int16_t> samples, int rate)
{
    WavWriter writer;
    ASSERT_EQ(writer.create(path, rate), DeviceError::None);
    ASSERT_EQ(writer.write(samples), DeviceError::None);
}

Audio readWav(const fs::path& path)
{
    WavReader reader;
    Audio audio;
    if (reader.open(path) != DeviceError::None) {
        ADD_FAILURE() << "cannot read " << path;
        return audio;
    }
    audio.rate = reader.sampleRate();
    std::vector<std::int16_t> chunk(4096);
    // got starts at 1 only so the loop is entered; reading stops when read returns 0, and only the
    // first got entries of each chunk are appended.
    for (std::size_t got = 1; got > 0;) {
        got = reader.read(chunk);
        audio.samples.insert(audio.samples.end(), chunk.begin(),
                             chunk.begin() + static_cast<long>(got));
    }
    return audio;
}

ScratchDir::ScratchDir()
{
    std::string pattern = (fs::temp_directory_path() / "iaxc_media_XXXXXX").string();
    // mkdtemp rewrites the X's in the buffer itself, which is why the pattern is a mutable string
    // that is read back after the call.
    m_path = ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::temp_directory_path();
}

ScratchDir::~ScratchDir()
{
    // Setting IAXC_TEST_KEEP_FILES leaves the recordings on disk and prints where they are.
    if (::getenv("IAXC_TEST_KEEP_FILES") != nullptr) {
        std::fprintf(stderr, "kept %s\n", m_path.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

EngineOptions filePhone(const fs::path& mic, const fs::path& speaker, std::uint64_t formats)
{
    EngineOptions options = fastOptions(1);
    options.acceptFromAny = true;
    options.formats = formats;
    options.audio = {.backend = AudioBackend::Files, .micFile = mic, .speakerFile = speaker};
    options.controls.mic = {.echoCancel = false, .noiseSuppress = false, .autoGain = false};
    return options;
}

// m_engine is declared last, so it is destroyed before the mutex and the recorder that this event
// sink uses, and the destructor stops the engine first.
Phone::Phone(EngineOptions options) : m_engine(std::make_unique<Engine>(options))
{
    m_engine->setEventSink([this](const iaxc_event& event) {
        if (event.type == IAXC_EVENT_AUDIO) {
            // Sent right after the device started, on the same thread.
            const std::lock_guard lock(m_startedMutex);
            m_deviceStarted = std::chrono::steady_clock::now();
        } else if (event.type == IAXC_EVENT_STATE && event.ev.call.state == IAXC_CALL_STATE_FREE) {
            const std::lock_guard lock(m_startedMutex);
            m_callEnded = std::chrono::steady_clock::now(); // the device stopped just before
        }
        m_events.add(event);
    });
    EXPECT_TRUE(m_engine->start());
}

Phone::~Phone()
{
    m_engine->stop();
}

std::optional<std::chrono::steady_clock::time_point> Phone::deviceStarted()
{
    const std::lock_guard lock(m_startedMutex);
    return m_deviceStarted;
}

bool Phone::keptTime(const fs::path& recording)
{
    const std::lock_guard lock(m_startedMutex);
    // Without both timestamps there is no wall time to compare, so the run counts as not kept.
    if (!m_deviceStarted || !m_callEnded) {
        return false;
    }
    const Audio audio = readWav(recording);
    const double wall = std::chrono::duration<double>(*m_callEnded - *m_deviceStarted).count();
    // The recording may be at most 60 ms shorter than the wall time. For example, 5.6 s from
    // device start to hang-up at 8000 Hz needs more than 44320 samples.
    return audio.rate > 0 && static_cast<double>(audio.samples.size()) / audio.rate > wall - 0.06;
}

std::string Phone::address() const
{
    return "127.0.0.1:" + std::to_string(m_engine->localPort());
}

void runCall(Phone& caller, Phone& callee, const CallScript& script, const std::string& via)
{
    constexpr int kAnswered = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_COMPLETE;
    constexpr int kRinging = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING;
    const int line = caller.engine().call("me@" + (via.empty() ? callee.address() : via) + "/100");
    ASSERT_GE(line, 0);
    ASSERT_TRUE(callee.events().waitFor(callState(0, kRinging), 5s)) << "no ringing";
    ASSERT_TRUE(callee.engine().answer(0));
    ASSERT_TRUE(caller.events().waitFor(callState(line, kAnswered | IAXC_CALL_STATE_OUTGOING), 5s))
        << "no answer";
    const auto answered = std::chrono::steady_clock::now();
    // Steps run in order, each one sleeping until its offset from the answer; a step timed past
    // `talk` runs late and pushes the hang-up back.
    for (const auto& [at, step] : script.steps) {
        std::this_thread::sleep_until(answered + at);
        step();
    }
    std::this_thread::sleep_until(answered + script.talk);
    caller.engine().hangUp(line);
    // Both sides must reach the free state before returning, so their recordings are complete.
    EXPECT_TRUE(caller.events().waitFor(callState(line, IAXC_CALL_STATE_FREE), 5s));
    EXPECT_TRUE(callee.events().waitFor(callState(0, IAXC_CALL_STATE_FREE), 5s));
}

} // namespace iax2::testing
