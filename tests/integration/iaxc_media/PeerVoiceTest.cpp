// Voice against the test PBX's "tone" and "echo" extensions.
#include "Phones.h"

#include "../../unit/iaxc_media/Signals.h"
#include "media/CodecRegistry.h"

#include <thread>

namespace iax2::testing {
namespace {

// The state bits of an answered outgoing call: active, outgoing and complete together.
constexpr int kAnswered =
    IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_OUTGOING | IAXC_CALL_STATE_COMPLETE;

class PeerVoice : public ClientFixture
{
protected:
    void startWithFiles(const std::filesystem::path& mic)
    {
        startEngine(filePhone(mic, m_dir / "speaker.wav", maskOf(MediaFormat::Ulaw)));
        registerAccount();
    }

    // Calls the extension, talks for `talk`, hangs up; returns what our speaker played.
    Audio callFor(const std::string& extension, std::chrono::milliseconds talk,
                  const std::function<void(int line)>& midway = {})
    {
        const int line = m_engine->call(dial(extension));
        EXPECT_GE(line, 0);
        EXPECT_TRUE(m_events.waitFor(callState(line, kAnswered), 5s)) << "not answered";
        // Sleeping half the talk time before and after the hook puts `midway` at the middle of the
        // call, e.g. 1 s into a 2000 ms call.
        std::this_thread::sleep_for(talk / 2);
        if (midway) {
            midway(line);
        }
        std::this_thread::sleep_for(talk / 2);
        m_engine->hangUp(line);
        // The speaker file is read only after the line is free, so it holds the whole call.
        EXPECT_TRUE(m_events.waitFor(callState(line, IAXC_CALL_STATE_FREE), 5s));
        return readWav(m_dir / "speaker.wav");
    }

    // The "received" count of the PBX's last voice report for its call.
    [[nodiscard]] std::int64_t voiceReceivedByPeer()
    {
        // Waits for the PBX to report its hang-up before reading its events. The count comes from
        // the last voice event, and a voice event without a "received" number keeps the earlier
        // count.
        EXPECT_TRUE(
            m_peer->events().waitFor(testpeer::eventOf("call", {{"state", "hangup"}}), 5000ms));
        std::int64_t received = 0;
        for (const auto& event : m_peer->events().snapshot()) {
            if (event.type() == "voice") {
                received = event.number("received").value_or(received);
            }
        }
        return received;
    }

    ScratchDir m_dir;
};

TEST_F(PeerVoice, ToneExtensionReachesTheSpeakerFile)
{
    startWithFiles({});
    const Audio heard = callFor("tone", 1500ms);
    ASSERT_EQ(heard.rate, 8000);
    // The onset uses 1000 RMS, and the frequency is measured over a 0.8 s window starting 0.2 s
    // after it, clear of the tone's start.
    const auto onset = heard.onset(1000);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(signals::peakFrequency(heard.window(*onset + 0.2, 0.8), 8000, 500, 1500), 1000.0,
                5.0);
}

TEST_F(PeerVoice, EchoExtensionReturnsOurTone)
{
    writeWav(m_dir / "mic.wav", signals::tone(1000, 8000, 3.0, 0.3), 8000);
    startWithFiles(m_dir / "mic.wav");
    const Audio heard = callFor("echo", 1500ms);
    const auto onset = heard.onset(1000);
    ASSERT_TRUE(onset) << "nothing came back";
    EXPECT_NEAR(signals::peakFrequency(heard.window(*onset + 0.2, 0.8), 8000, 500, 1500), 1000.0,
                5.0);
    // The echo must keep at least 80% of the sent tone's RMS: 0.3 × 32767 / 1.414 ≈ 6952, so above
    // about 5561.
    EXPECT_GT(signals::rms(heard.window(*onset + 0.2, 0.8)), 0.8 * 0.3 * 32767 / 1.414);
}

TEST_F(PeerVoice, QuelchStopsWhatThePeerReceives)
{
    writeWav(m_dir / "mic.wav", signals::tone(1000, 8000, 5.0, 0.3), 8000);
    startWithFiles(m_dir / "mic.wav");
    // 1 s of voice (50 frames), then 1 s held: the PBX must not get the second second.
    [[maybe_unused]] const Audio heard =
        callFor("echo", 2000ms, [this](int line) { ASSERT_TRUE(m_engine->quelch(line, true)); });
    const std::int64_t received = voiceReceivedByPeer();
    // The bounds straddle the 50 frames of the first second and stay far below the roughly 100
    // that two unquelched seconds would give.
    EXPECT_GT(received, 40);
    EXPECT_LT(received, 65);
}

} // namespace
} // namespace iax2::testing
