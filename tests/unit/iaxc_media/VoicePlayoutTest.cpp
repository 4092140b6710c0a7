/*
 * These tests check VoicePlayout, which turns received voice payloads into one 160-sample block
 * per pull. The main scenario test sends the same G.711 tone every 20 ms through a simulated
 * network with seeded loss, jitter and duplication. It delivers each arrival whose time has come
 * before each pull, then counts decoded and concealed frames, runs of near-silence, and the delay
 * added beyond the fixed network delay. Smaller tests cover silence before any frame, payloads
 * carrying more than one frame, and a corrupt payload among good GSM frames.
 */
#include "Signals.h"

#include "media/G711Codec.h"
#include "media/GsmCodec.h"
#include "media/VoicePlayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace iax2;

namespace {

// The playout clock ticks once per frame, and the sender stamps frame i with timestamp i·20 ms.
constexpr std::uint32_t kFrameMs = 20;
constexpr std::uint32_t kNetworkDelayMs = 40;

// One network condition and what playout must still achieve under it.
struct Scenario
{
    const char* name;
    unsigned seed;
    int lossPercent;
    // Jitter at most 30 ms against the 40 ms base keeps every arrival time positive before it is
    // cast to unsigned.
    int jitterMs; // each packet is delayed by an extra uniform ±jitterMs
    int duplicatePercent;
    // This is a fraction of the counted ticks, not a percentage.
    double maxConcealedShare;
    double maxMeanAddedDelayMs; // over the fixed network delay
};

struct Arrival
{
    std::uint32_t atMs;
    std::uint32_t timestampMs;
};

struct Outcome
{
    int decoded = 0;
    int concealed = 0;
    int longestQuietRun = 0; // frames in a row with next to no sound
    double meanAddedDelayMs = 0;
    bool timestampsIncrease = true;
};

// Each frame takes one draw for loss and, if kept, a second draw for duplication. Each copy gets
// its own jitter, so duplicates can arrive apart and out of order.
std::vector<Arrival> network(const Scenario& s, int frames)
{
    std::mt19937 random(s.seed);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> jitter(-s.jitterMs, s.jitterMs);
    std::vector<Arrival> arrivals;
    for (int i = 0; i < frames; ++i) {
        const auto ts = static_cast<std::uint32_t>(i) * kFrameMs;
        if (percent(random) < s.lossPercent) {
            continue;
        }
        const int copies = percent(random) < s.duplicatePercent ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            // Frame 3 (timestamp 60) with jitter -25 arrives at 60 + 40 - 25 = 75 ms.
            arrivals.push_back({static_cast<std::uint32_t>(static_cast<int>(ts + kNetworkDelayMs) +
                                                           jitter(random)),
                                ts});
        }
    }
    // Sorting by arrival time reorders frames the way jitter would. The stable sort keeps send
    // order for equal times.
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.atMs < b.atMs; });
    return arrivals;
}

// Sends a steady 1 kHz tone through the network and plays it out every 20 ms.
Outcome play(const Scenario& s, int frames)
{
    G711Codec sender(G711Codec::Law::Ulaw);
    G711Codec receiver(G711Codec::Law::Ulaw);
    VoicePlayout playout(receiver);
    const auto tone = signals::tone(1000, 8000, 0.02);
    // Every frame carries the same encoded 20 ms of tone, so any pull that decodes should sound at
    // full level.
    std::vector<std::uint8_t> payload(160);
    EXPECT_TRUE(sender.encode(tone, payload).ok());
    const double toneRms = signals::rms(tone);

    const auto arrivals = network(s, frames);
    std::vector<std::int16_t> out(160);
    Outcome outcome;
    std::size_t next = 0;
    int quietRun = 0;
    double delaySum = 0;
    std::uint32_t lastTs = 0;
    // Running 200 ms past the last send gives late arrivals time to be played out.
    const std::uint32_t endMs = static_cast<std::uint32_t>(frames) * kFrameMs + 200;
    const std::uint32_t warmUpMs = 2000;
    for (std::uint32_t now = 0; now < endMs; now += kFrameMs) {
        for (; next < arrivals.size() && arrivals[next].atMs <= now; ++next) {
            playout.receive(payload, arrivals[next].timestampMs);
        }
        const PlayoutSource source = playout.pull(out);
        // The first two seconds are left out so start-up buffering is not scored. Ticks after the
        // last arrival are left out so the drained tail is not counted as concealment.
        if (now < warmUpMs || arrivals.empty() || now > arrivals.back().atMs) {
            continue;
        }
        if (source == PlayoutSource::Decoded) {
            ++outcome.decoded;
            // Decoded timestamps must strictly increase, which catches a duplicate being played
            // twice or a late frame played after a newer one.
            outcome.timestampsIncrease &=
                outcome.decoded == 1 || playout.playedTimestamp() > lastTs;
            lastTs = playout.playedTimestamp();
            // This is the buffering added beyond the network: a frame stamped 1000 played at 1080
            // adds 1080 - 1000 - 40 = 40 ms.
            delaySum += now - lastTs - kNetworkDelayMs;
        } else {
            ++outcome.concealed;
        }
        // A block counts as quiet when its RMS is below a tenth of the tone's RMS.
        quietRun = signals::rms(out) < 0.1 * toneRms ? quietRun + 1 : 0;
        outcome.longestQuietRun = std::max(outcome.longestQuietRun, quietRun);
    }
    // Dividing by at least one avoids a zero division when nothing was decoded.
    outcome.meanAddedDelayMs = delaySum / std::max(outcome.decoded, 1);
    return outcome;
}

class PlayoutScenario : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(PlayoutScenario, StaysContinuousWithBoundedDelay)
{
    const Scenario& s = GetParam();
    // 3000 frames of 20 ms make one minute.
    const Outcome o = play(s, 3000); // one minute of speech
    const double concealedShare = static_cast<double>(o.concealed) / (o.decoded + o.concealed);
    RecordProperty("added_delay_ms", std::to_string(o.meanAddedDelayMs));
    // At most one near-silent block in a row is allowed, so concealment must fill every gap longer
    // than that.
    EXPECT_LE(o.longestQuietRun, 1) << s.name;
    EXPECT_LE(concealedShare, s.maxConcealedShare) << s.name;
    EXPECT_LE(o.meanAddedDelayMs, s.maxMeanAddedDelayMs) << s.name;
    EXPECT_TRUE(o.timestampsIncrease) << s.name << ": a frame played twice or out of order";
}

INSTANTIATE_TEST_SUITE_P(
    Network, PlayoutScenario,
    ::testing::Values(
        // name, seed, loss %, jitter ±ms, duplicate %, max concealed, max mean added delay
        // (measured: added delay 0 / 40 / 40 / 40 / 0 ms; concealed 0 / 5.7 / 5.1 / 0 / 10.4 %)
        Scenario{"clean", 1, 0, 0, 0, 0.0, 10}, Scenario{"loss5_jitter30", 2, 5, 30, 0, 0.07, 50},
        Scenario{"loss5_jitter30_other_seed", 3, 5, 30, 0, 0.07, 50},
        Scenario{"jitter30_duplicates", 4, 0, 30, 20, 0.01, 50},
        Scenario{"loss10", 5, 10, 0, 0, 0.12, 10}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(VoicePlayout, SilentUntilTheFirstFrameArrives)
{
    G711Codec codec(G711Codec::Law::Alaw);
    VoicePlayout playout(codec);
    // The block is pre-filled with 123 so the test can show the pull really writes zeros.
    std::vector<std::int16_t> out(160, 123);
    EXPECT_EQ(playout.pull(out), PlayoutSource::Silence);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(VoicePlayout, PlaysEveryFrameOfAMultiFramePayloadInTurn)
{
    G711Codec codec(G711Codec::Law::Ulaw);
    VoicePlayout playout(codec);
    // 40 ms in one payload: a ramp of codes so the two halves differ.
    std::vector<std::uint8_t> payload(320);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // A-law and mu-law code bytes are fixed inputs here; the test only relies on 0x90 decoding
        // positive and 0x10 negative, as its expectations state.
        payload[i] = i < 160 ? 0x90 : 0x10;
    }
    std::vector<std::uint8_t> next(160, 0xA0);
    // The 320-byte payload is given with 40 alongside timestamp 0, and the next frame is stamped
    // 40, so its two halves must play at ticks of their own before it.
    playout.receive(payload, 0, 40);
    playout.receive(next, 40);
    std::vector<std::int16_t> out(160);
    std::vector<std::int16_t> firstSamples;
    // Up to eight pulls allow for any buffering delay before the three decoded blocks appear.
    for (int tick = 0; tick < 8 && firstSamples.size() < 3; ++tick) {
        if (playout.pull(out) == PlayoutSource::Decoded) {
            firstSamples.push_back(out[0]);
        }
    }
    ASSERT_EQ(firstSamples.size(), 3u);
    EXPECT_GT(firstSamples[0], 0);
    EXPECT_LT(firstSamples[1], 0);
    EXPECT_GT(firstSamples[2], 0);
    // The third block comes from the separate 0xA0 payload, so it must differ from the first even
    // though both are positive.
    EXPECT_NE(firstSamples[2], firstSamples[0]);
}

TEST(VoicePlayout, CorruptPayloadIsConcealedNotPlayed)
{
    GsmCodec sender;
    GsmCodec receiver;
    VoicePlayout playout(receiver);
    const auto tone = signals::tone(500, 8000, 0.02);
    std::vector<std::uint8_t> good(GsmCodec::kFrameBytes);
    ASSERT_TRUE(sender.encode(tone, good).ok());
    // Ten bytes are shorter than GsmCodec::kFrameBytes, so this payload cannot be decoded.
    const std::vector<std::uint8_t> corrupt(10, 0xFF); // not a whole GSM frame
    std::vector<PlayoutSource> sources;
    std::vector<std::int16_t> out(160);
    // Payloads go in only on ticks 0 to 5, and tick 3 carries the corrupt one. The later pulls
    // give the buffer time to drain.
    for (std::uint32_t tick = 0; tick < 12; ++tick) {
        if (tick < 6) {
            playout.receive(tick == 3 ? std::span<const std::uint8_t>(corrupt) : good,
                            tick * kFrameMs);
        }
        sources.push_back(playout.pull(out));
    }
    // Five good frames were sent, so exactly five decoded pulls are expected.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), PlayoutSource::Decoded), 5);
    const auto firstConcealed = std::find(sources.begin(), sources.end(), PlayoutSource::Concealed);
    ASSERT_NE(firstConcealed, sources.end());
    EXPECT_EQ(*(firstConcealed + 1), PlayoutSource::Decoded) << "the frames after it still play";
}

} // namespace
