// Voice over a network that loses and delays datagrams: playout must stay continuous and the
// jitter buffer's delay must follow the jitter.
#include "MouthToEar.h"
#include "UdpRelay.h"

#include "../../unit/iaxc_media/Signals.h"
#include "media/CodecRegistry.h"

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

class ImpairedCall : public ::testing::Test
{
protected:
    // The median mouth-to-ear delay of bursts sent from a to b through the faults.
    double medianDelayMs(const NetworkFaults& faults)
    {
        const BurstTrain train = burstTrain(8000, 6.0, 0.5, 0.4);
        writeWav(m_dir / "bursts.wav", train.samples, 8000);
        Phone a(filePhone(m_dir / "bursts.wav", {}, maskOf(MediaFormat::Ulaw)));
        Phone b(filePhone({}, m_dir / "heard.wav"));
        const UdpRelay relay(b.engine().localPort(), faults);
        runCall(a, b, talkFor(5500ms), "127.0.0.1:" + std::to_string(relay.port()));
        const auto mouth = a.deviceStarted();
        const auto ear = b.deviceStarted();
        EXPECT_TRUE(mouth && ear);
        if (!mouth || !ear) {
            return 0;
        }
        const auto delays = burstDelaysMs(
            train, burstOnsets(readWav(m_dir / "heard.wav")),
            std::chrono::duration_cast<std::chrono::microseconds>(*ear - *mouth));
        EXPECT_GE(delays.size(), train.at.size() * 3 / 4) << "too few bursts heard";
        return medianOf(delays);
    }

    ScratchDir m_dir;
};

TEST_F(ImpairedCall, PlayoutStaysContinuousWithLossAndJitter)
{
    writeWav(m_dir / "tone.wav", signals::tone(1000, 8000, 6.0, 0.3), 8000);
    Phone a(filePhone(m_dir / "tone.wav", {}, maskOf(MediaFormat::Ulaw)));
    Phone b(filePhone({}, m_dir / "heard.wav"));
    const UdpRelay relay(b.engine().localPort(), {.loss = 0.05, .jitter = 30ms, .seed = 7});
    runCall(a, b, talkFor(5000ms), "127.0.0.1:" + std::to_string(relay.port()));
    EXPECT_GT(relay.dropped(), 0u);

    const Audio heard = readWav(m_dir / "heard.wav");
    const auto onset = heard.onset(kToneRms / 4);
    ASSERT_TRUE(onset);
    // Once the buffer has learnt the network, until the hang-up.
    const auto steady = heard.window(*onset + 1.0, 3.0);
    ASSERT_GT(steady.size(), 8000u * 2);
    EXPECT_LE(longestGapMs(steady, 8000), 20.0);
    EXPECT_NEAR(signals::peakFrequency(steady, 8000, 500, 1500), 1000.0, 5.0);
}

TEST_F(ImpairedCall, BufferDelayFollowsTheJitter)
{
    const double calm = medianDelayMs({});
    const double rough = medianDelayMs({.loss = 0.05, .jitter = 30ms, .seed = 11});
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
