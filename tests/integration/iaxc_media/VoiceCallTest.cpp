// Voice between two engines in this process, WAV files as their sound cards.
#include "Phones.h"

#include "../../unit/iaxc_media/Signals.h"
#include "media/CodecRegistry.h"

#include <algorithm>

namespace iax2::testing {
namespace {

constexpr double kAmplitude = 0.3;
constexpr double kToneRms = kAmplitude * 32767 / 1.41421356;

// The codec's quality, not the jitter buffer's first lessons: the median over 100 ms blocks.
double medianSnrDb(std::span<const std::int16_t> heard, double hz, int rate)
{
    const auto block = static_cast<std::size_t>(rate / 10);
    const auto reference = signals::tone(hz, rate, 0.1 + 0.05, kAmplitude);
    std::vector<double> snrs;
    for (std::size_t at = 0; at + block <= heard.size(); at += block) {
        snrs.push_back(signals::snrDb(std::span(reference).first(block), heard.subspan(at, block),
                                      static_cast<std::size_t>(rate / 20)));
    }
    std::nth_element(snrs.begin(), snrs.begin() + static_cast<long>(snrs.size() / 2), snrs.end());
    return snrs.empty() ? 0.0 : snrs[snrs.size() / 2];
}

struct CodecCase
{
    const char* name;
    MediaFormat format;
    double minSnrDb; // a few dB under what each codec reaches on these tones
};

class VoiceThroughCall : public ::testing::TestWithParam<CodecCase>
{
protected:
    ScratchDir m_dir;
};

// Each side plays its own tone; each must hear the other's, clean, at the codec's quality.
TEST_P(VoiceThroughCall, ToneArrivesAtThePitchAndQualityOfTheCodec)
{
    const CodecCase& c = GetParam();
    const int rate = createCodec(c.format)->sampleRate();
    writeWav(m_dir / "a_mic.wav", signals::tone(1000, rate, 3.0, kAmplitude), rate);
    writeWav(m_dir / "b_mic.wav", signals::tone(500, rate, 3.0, kAmplitude), rate);
    // A loaded machine can only spoil a run, so the best of up to three counts.
    const std::pair<const char*, double> ears[] = {{"b_speaker.wav", 1000.0},
                                                   {"a_speaker.wav", 500.0}};
    double worstSnr = -100;
    for (int attempt = 0; attempt < 3 && worstSnr < c.minSnrDb; ++attempt) {
        Phone a(filePhone(m_dir / "a_mic.wav", m_dir / "a_speaker.wav", maskOf(c.format)));
        Phone b(filePhone(m_dir / "b_mic.wav", m_dir / "b_speaker.wav"));
        runCall(a, b, talkFor(2500ms));
        double worst = 100;
        for (const auto& [file, hz] : ears) {
            const Audio heard = readWav(m_dir / file);
            ASSERT_EQ(heard.rate, rate) << file;
            const auto onset = heard.onset(kToneRms / 4);
            ASSERT_TRUE(onset) << file << ": nothing heard";
            EXPECT_LT(*onset, 0.3) << file;
            const auto settled = heard.window(*onset + 0.2, 1.5);
            ASSERT_EQ(settled.size(), static_cast<std::size_t>(rate * 1.5)) << file;
            EXPECT_NEAR(signals::peakFrequency(settled, rate, hz - 200, hz + 200), hz, 5.0) << file;
            const double snr = medianSnrDb(settled, hz, rate);
            RecordProperty(std::string("snr_db_") + file, std::to_string(snr));
            worst = std::min(worst, snr);
        }
        worstSnr = std::max(worstSnr, worst);
    }
    EXPECT_GE(worstSnr, c.minSnrDb) << "the poorer direction of the best run";
}

INSTANTIATE_TEST_SUITE_P(Codecs, VoiceThroughCall,
                         ::testing::Values(CodecCase{"ulaw", MediaFormat::Ulaw, 30},
                                           CodecCase{"alaw", MediaFormat::Alaw, 35},
                                           CodecCase{"gsm", MediaFormat::Gsm, 30},
                                           CodecCase{"speex", MediaFormat::Speex, 9},
                                           CodecCase{"g722", MediaFormat::G722, 40},
                                           CodecCase{"opus", MediaFormat::Opus, 15}),
                         [](const auto& test) { return std::string(test.param.name); });

class CallAudioControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeWav(m_dir / "mic.wav", signals::tone(1000, 8000, 4.0, kAmplitude), 8000);
    }
    [[nodiscard]] EngineOptions caller() const
    {
        return filePhone(m_dir / "mic.wav", {}, maskOf(MediaFormat::Ulaw));
    }
    [[nodiscard]] EngineOptions callee() const { return filePhone({}, m_dir / "heard.wav"); }
    [[nodiscard]] double heardRms(double from, double seconds) const
    {
        return signals::rms(readWav(m_dir / "heard.wav").window(from, seconds));
    }

    ScratchDir m_dir;
};

TEST_F(CallAudioControls, LevelsScaleWhatTheFarEndAndTheUserHear)
{
    struct Case
    {
        float input;  // the caller's microphone level
        float output; // the callee's speaker level
        bool muted;   // the callee's audio output mode
        double expected;
    };
    for (const Case& c :
         {Case{1.0f, 1.0f, false, 1.0}, Case{0.5f, 1.0f, false, 0.5}, Case{1.0f, 0.3f, false, 0.3},
          Case{0.0f, 1.0f, false, 0.0}, Case{1.0f, 1.0f, true, 0.0}}) {
        Phone a(caller());
        Phone b(callee());
        a.engine().setInputLevel(c.input);
        b.engine().setOutputLevel(c.output);
        b.engine().setOutputMuted(c.muted);
        runCall(a, b, talkFor(1200ms));
        EXPECT_NEAR(heardRms(0.5, 0.5) / kToneRms, c.expected, 0.05)
            << "input " << c.input << " output " << c.output << " muted " << c.muted;
    }
}

// Whoever holds the call, the caller's voice stops: its own QUELCH mutes its microphone, the
// callee's asks it to stop sending. UNQUELCH brings the voice back.
TEST_F(CallAudioControls, QuelchFromEitherSideStopsTheVoiceUntilUnquelch)
{
    for (const bool callerHolds : {true, false}) {
        Phone a(caller());
        Phone b(callee());
        Engine& holder = callerHolds ? a.engine() : b.engine();
        CallScript script = talkFor(3000ms);
        script.steps = {{1000ms, [&] { ASSERT_TRUE(holder.quelch(0, callerHolds)); }},
                        {2000ms, [&] { ASSERT_TRUE(holder.unquelch(0)); }}};
        runCall(a, b, script);
        EXPECT_GT(heardRms(0.4, 0.5), 0.8 * kToneRms) << "caller holds " << callerHolds;
        EXPECT_LT(heardRms(1.3, 0.5), 0.01 * kToneRms) << "caller holds " << callerHolds;
        EXPECT_GT(heardRms(2.3, 0.5), 0.8 * kToneRms) << "caller holds " << callerHolds;
    }
}

// Noise suppression rightly fades a steady tone, so this one talks in syllables.
TEST_F(CallAudioControls, SpeechKeepsItsEnvelopeWithOrWithoutCleanUp)
{
    const auto speech = signals::speechLike(8000, 3.0);
    writeWav(m_dir / "speech.wav", speech, 8000);
    for (const bool cleanUp : {false, true}) {
        EngineOptions options = filePhone(m_dir / "speech.wav", {}, maskOf(MediaFormat::Ulaw));
        if (cleanUp) {
            options.controls.mic = {}; // the defaults: everything on
        }
        Phone a(options);
        Phone b(callee());
        runCall(a, b, talkFor(2500ms));
        const Audio heard = readWav(m_dir / "heard.wav");
        EXPECT_GT(signals::envelopeCorrelation(std::span(speech).subspan(8000, 8000),
                                               heard.window(1.0, 1.2), 8000, 1600),
                  0.7)
            << "clean-up " << cleanUp;
    }
}

TEST_F(CallAudioControls, NoSoundCardLeavesTheCallRunningSilentAndSaysSo)
{
    EngineOptions options = caller();
    options.audio.backend = AudioBackend::Pulse;
    ::setenv("PULSE_SERVER", "unix:/nonexistent/iaxc-test/native", 1);
    Phone a(options);
    Phone b(callee());
    runCall(a, b, talkFor(1000ms));
    ::unsetenv("PULSE_SERVER");
    const auto audio =
        a.events().waitFor([](const iaxc_event& e) { return e.type == IAXC_EVENT_AUDIO; }, 1s);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->ev.audio.status, IAXC_AUDIO_NO_DEVICE);
    EXPECT_STREQ(audio->ev.audio.device, "null");
    // The far end still got a steady stream (of silence) for the whole call.
    EXPECT_NEAR(static_cast<double>(readWav(m_dir / "heard.wav").samples.size()) / 8000, 1.0, 0.2);
}

} // namespace
} // namespace iax2::testing
