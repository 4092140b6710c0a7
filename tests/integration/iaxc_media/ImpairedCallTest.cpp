// Voice over a network that loses and delays datagrams: playout must stay continuous and the
// jitter buffer's delay must follow the jitter.
#include "MouthToEar.h"
#include "UdpRelay.h"

#include "../../unit/iaxc_media/Signals.h"
#include "media/CodecRegistry.h"

#include <optional>

namespace iax2::testing {
namespace {

constexpr double kToneRms = 0.3 * 32767 / 1.41421356;

// The longest stretch of near silence, in ms, measured in 5 ms blocks.
double longestGapMs(std::span<const std::int16_t> x, int rate)
{
    const auto block = static_cast<std::size_t>(rate / 200);
    double longest = 0;
    double run = 0;
    for (std::size_t at = 0; at + block <= x.size(); at += block) {
        run = signals::rms(x.subspan(at, block)) < 0.1 * kToneRms ? run + 5 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A loaded machine can only add delay and gaps (a starved thread is a late packet), so each
// measurement takes the best of up to three runs; runs where a device's thread lost real time
// do not count at all.
constexpr int kAttempts = 3;

class ImpairedCall : public ::testing::Test
{
protected:
    // A call from a (playing mic) to b (recording heard.wav) through the relay; false when
    // either device lost real time.
    bool callThrough(const std::filesystem::path& mic, const NetworkFaults& faults,
                     std::optional<std::chrono::microseconds>* deviceOffset = nullptr)
    {
        Phone a(filePhone(mic, m_dir / "said.wav", maskOf(MediaFormat::Ulaw)));
        Phone b(filePhone({}, m_dir / "heard.wav"));
        const UdpRelay relay(b.engine().localPort(), faults);
        runCall(a, b, talkFor(5500ms), "127.0.0.1:" + std::to_string(relay.port()));
        if (faults.loss > 0) {
            EXPECT_GT(relay.dropped(), 0u);
        }
        const auto mouth = a.deviceStarted();
        const auto ear = b.deviceStarted();
        if (deviceOffset != nullptr && mouth && ear) {
            *deviceOffset = std::chrono::duration_cast<std::chrono::microseconds>(*ear - *mouth);
        }
        return a.keptTime(m_dir / "said.wav") && b.keptTime(m_dir / "heard.wav");
    }

    // The lowest median mouth-to-ear delay of bursts sent from a to b through the faults
    // (stopping at the first run under `enough`), or nothing when no run kept real time.
    std::optional<double> medianDelayMs(const NetworkFaults& faults, double enough)
    {
        const BurstTrain train = burstTrain(8000, 6.0, 0.5, 0.4);
        writeWav(m_dir / "bursts.wav", train.samples, 8000);
        std::optional<double> best;
        for (int attempt = 0; attempt < kAttempts && !(best && *best <= enough); ++attempt) {
            std::optional<std::chrono::microseconds> offset;
            if (!callThrough(m_dir / "bursts.wav", faults, &offset) || !offset) {
                continue;
            }
            const auto delays =
                burstDelaysMs(train, burstOnsets(readWav(m_dir / "heard.wav")), *offset);
            EXPECT_GE(delays.size(), train.at.size() * 3 / 4) << "too few bursts heard";
            best = std::min(best.value_or(1e9), medianOf(delays));
        }
        return best;
    }
    ScratchDir m_dir;
};

TEST_F(ImpairedCall, PlayoutStaysContinuousWithLossAndJitter)
{
    writeWav(m_dir / "tone.wav", signals::tone(1000, 8000, 6.0, 0.3), 8000);
    std::optional<double> shortestGap;
    for (int attempt = 0; attempt < kAttempts && !(shortestGap && *shortestGap <= 20); ++attempt) {
        if (!callThrough(m_dir / "tone.wav", {.loss = 0.05, .jitter = 30ms, .seed = 7})) {
            continue;
        }
        const Audio heard = readWav(m_dir / "heard.wav");
        const auto onset = heard.onset(kToneRms / 4);
        ASSERT_TRUE(onset);
        // Once the buffer has learnt the network, until the hang-up.
        const auto steady = heard.window(*onset + 1.0, 3.0);
        ASSERT_GT(steady.size(), 8000u * 2);
        EXPECT_NEAR(signals::peakFrequency(steady, 8000, 500, 1500), 1000.0, 5.0);
        shortestGap = std::min(shortestGap.value_or(1e9), longestGapMs(steady, 8000));
    }
    if (!shortestGap) {
        GTEST_SKIP() << "the machine is too loaded: no run kept real time";
    }
    EXPECT_LE(*shortestGap, 20.0) << "the longest silence after concealment, best run";
}

TEST_F(ImpairedCall, BufferDelayFollowsTheJitter)
{
    const auto calmRun = medianDelayMs({}, 50.0);
    const auto roughRun = medianDelayMs({.loss = 0.05, .jitter = 30ms, .seed = 11}, 140.0);
    if (!calmRun || !roughRun) {
        GTEST_SKIP() << "the machine is too loaded: no run kept real time";
    }
    const double calm = *calmRun;
    const double rough = *roughRun;
    RecordProperty("delay_ms_no_jitter", std::to_string(calm));
    RecordProperty("delay_ms_30ms_jitter", std::to_string(rough));
    std::printf("mouth-to-ear: %.1f ms calm, %.1f ms with 5%% loss and +-30 ms jitter\n", calm,
                rough);
    // Calm: one frame of capture plus at most one of playout and a little scheduling.
    EXPECT_LE(calm, 50.0);
    // Rough: the relay itself adds 30 ms on average; the buffer holds back about the spread.
    const double buffer = rough - calm - 30.0;
    EXPECT_GE(buffer, 0.0);
    EXPECT_LE(buffer, 90.0);
}

} // namespace
} // namespace iax2::testing
