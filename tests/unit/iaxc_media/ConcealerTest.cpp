#include "Signals.h"

#include "media/Concealer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace iax2;

namespace {

constexpr std::size_t kFrame = 160;

struct ConcealerRun
{
    std::vector<std::int16_t> tone = signals::tone(250, 8000, 0.5);
    Concealer concealer{8000};

    // Plays `frames` frames of the tone, then conceals `lost` frames.
    std::vector<std::int16_t> run(std::size_t frames, std::size_t lost)
    {
        std::vector<std::int16_t> out;
        for (std::size_t f = 0; f < frames; ++f) {
            std::vector<std::int16_t> frame(tone.begin() + static_cast<long>(f * kFrame),
                                            tone.begin() + static_cast<long>((f + 1) * kFrame));
            concealer.remember(frame);
            out.insert(out.end(), frame.begin(), frame.end());
        }
        std::vector<std::int16_t> frame(kFrame);
        for (std::size_t f = 0; f < lost; ++f) {
            EXPECT_TRUE(concealer.fill(frame, kFrame).ok());
            out.insert(out.end(), frame.begin(), frame.end());
        }
        return out;
    }
};

TEST(Concealer, ContinuesAVoicedSoundThenFadesOut)
{
    ConcealerRun c;
    const auto out = c.run(10, 4);
    const auto concealed = std::span(out).subspan(10 * kFrame);
    // The first lost frame carries on the tone in phase, as if nothing were lost.
    const auto expected = std::span(c.tone).subspan(10 * kFrame, kFrame / 2);
    EXPECT_GT(signals::snrDb(expected, concealed.first(kFrame / 2), 0), 20.0);
    // After 60 ms of loss there is nothing left to guess from: silence, not a drone.
    EXPECT_LT(signals::rms(concealed.last(kFrame)), 1.0);
}

TEST(Concealer, JoinsTheNextRealFrameWithoutAClick)
{
    ConcealerRun c;
    static_cast<void>(c.run(10, 1));
    // The real audio resumes half a period out of phase with the guess.
    std::vector<std::int16_t> next(c.tone.begin() + 11 * kFrame + 16,
                                   c.tone.begin() + 12 * kFrame + 16);
    std::vector<std::int16_t> joined = next;
    c.concealer.remember(joined);
    int biggestStep = 0;
    for (std::size_t i = 1; i < joined.size(); ++i) {
        biggestStep = std::max(biggestStep, std::abs(joined[i] - joined[i - 1]));
    }
    EXPECT_LT(biggestStep, 4000) << "a tone this low never moves that fast between samples";
    EXPECT_EQ(std::vector<std::int16_t>(joined.begin() + 40, joined.end()),
              std::vector<std::int16_t>(next.begin() + 40, next.end()))
        << "after the join the real audio is untouched";
}

TEST(Concealer, SilenceBeforeAnyAudio)
{
    Concealer concealer(16000);
    std::vector<std::int16_t> frame(320, 99);
    EXPECT_TRUE(concealer.fill(frame, 320).ok());
    EXPECT_EQ(signals::rms(frame), 0.0);
    std::vector<std::int16_t> tiny(10);
    EXPECT_EQ(concealer.fill(tiny, 320).status, CodecStatus::OutputTooSmall);
}

} // namespace
