/*
 * Runs every codec through the same quality and robustness checks, then adds codec-specific cases.
 * Each quality check encodes and decodes whole frames at the codec's own rate and compares the
 * result with the input: the frequency and SNR of a 1 kHz tone, the envelope of speech-like input,
 * and concealment of a lost frame. Further checks feed random payloads and buffers of the wrong
 * size. The GSM and Speex cases decode payloads holding two frames, and the G711 case checks fixed
 * codes and the round trip of every code.
 */
#include "Signals.h"

#include "media/G711.h"
#include "media/G711Codec.h"
#include "media/G722Codec.h"
#include "media/GsmCodec.h"
#include "media/OpusCodec.h"
#include "media/SpeexCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace iax2;

namespace {

struct CodecCase
{
    const char* name;
    std::function<std::unique_ptr<Codec>()> make;
    double minToneSnrDb; // a little under what was measured (ulaw 34.0, alaw 45.9, gsm 40.0,
                         // speex 13.5, g722 47.6, opus 20.9)
};

// Each case holds a factory, not a codec, so every test starts from a freshly built codec with no
// state left from another.
std::vector<CodecCase> allCodecs()
{
    return {
        {"ulaw", [] { return std::make_unique<G711Codec>(G711Codec::Law::Ulaw); }, 32},
        {"alaw", [] { return std::make_unique<G711Codec>(G711Codec::Law::Alaw); }, 43},
        {"gsm", [] { return std::make_unique<GsmCodec>(); }, 37},
        {"speex", [] { return std::make_unique<SpeexCodec>(); }, 11},
        {"g722", [] { return std::make_unique<G722Codec>(); }, 45},
        {"opus", [] { return std::make_unique<OpusCodec>(); }, 18},
    };
}

// Encodes and decodes whole frames of input, as a call would.
std::vector<std::int16_t> roundTrip(Codec& codec, std::span<const std::int16_t> input)
{
    std::vector<std::int16_t> output;
    std::vector<std::uint8_t> payload(codec.maxPayloadBytes());
    std::vector<std::int16_t> frame(codec.frameSamples());
    // Trailing samples that do not fill a frame are dropped, so the output length is the input
    // length rounded down to whole frames.
    for (std::size_t at = 0; at + frame.size() <= input.size(); at += frame.size()) {
        const CodecResult encoded = codec.encode(input.subspan(at, frame.size()), payload);
        EXPECT_TRUE(encoded.ok());
        // decode gets only the encoded.count bytes that encode wrote, and must fill exactly one
        // frame.
        const CodecResult decoded = codec.decode(std::span(payload).first(encoded.count), frame);
        EXPECT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.count, frame.size());
        output.insert(output.end(), frame.begin(), frame.end());
    }
    return output;
}

class CodecQuality : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(CodecQuality, ToneKeepsFrequencyAndSnr)
{
    auto codec = GetParam().make();
    const int rate = codec->sampleRate();
    const auto input = signals::tone(1000, rate, 1.0);
    const auto output = roundTrip(*codec, input);
    // Equal lengths mean one second of tone splits into whole frames at each codec's rate.
    ASSERT_EQ(output.size(), input.size());
    // Skip the first 100 ms while adaptive codecs settle.
    const auto settled = std::span(output).subspan(static_cast<std::size_t>(rate / 10));
    const auto reference = std::span(input).subspan(static_cast<std::size_t>(rate / 10));
    EXPECT_NEAR(signals::peakFrequency(settled, rate, 500, 1500), 1000.0, 5.0);
    const double snr = signals::snrDb(reference, settled, static_cast<std::size_t>(rate / 20));
    // The measured SNR goes into the test report as a property, even when the check passes.
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GE(snr, GetParam().minToneSnrDb) << GetParam().name;
}

TEST_P(CodecQuality, SpeechLikeInputKeepsItsEnvelope)
{
    auto codec = GetParam().make();
    const int rate = codec->sampleRate();
    const auto input = signals::speechLike(rate, 2.0);
    const auto output = roundTrip(*codec, input);
    // The bar is a correlation above 0.9 between the two envelopes, comparing loudness over time
    // rather than exact waveforms.
    EXPECT_GT(
        signals::envelopeCorrelation(input, output, rate, static_cast<std::size_t>(rate / 20)),
        0.9);
}

TEST_P(CodecQuality, ConcealmentContinuesTheSignal)
{
    auto codec = GetParam().make();
    const int rate = codec->sampleRate();
    const auto input = signals::tone(440, rate, 0.4);
    // 0.4 s of 440 Hz primes the decoder, so conceal follows a steady signal.
    const auto before = roundTrip(*codec, input);
    std::vector<std::int16_t> concealed(codec->frameSamples());
    const CodecResult result = codec->conceal(concealed);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.count, codec->frameSamples());
    // A lost frame right after a steady tone should sound like that tone, not silence.
    EXPECT_GT(signals::rms(concealed),
              0.3 * signals::rms(std::span(before).last(concealed.size())));
}

TEST_P(CodecQuality, GarbagePayloadsNeverCrash)
{
    auto codec = GetParam().make();
    // The fixed seed 7 makes the 500 payloads identical on every run, so a crash reproduces.
    std::mt19937 random(7);
    std::vector<std::uint8_t> payload(400);
    std::vector<std::int16_t> pcm(48000 / 10); // room for 120 ms at any rate we use
    for (int round = 0; round < 500; ++round) {
        // Sizes run from 0 to 399 and include empty payloads. Bytes past size keep values from
        // earlier rounds but are never passed to decode.
        const std::size_t size = random() % payload.size();
        for (auto& byte : std::span(payload).first(size)) {
            byte = static_cast<std::uint8_t>(random());
        }
        const CodecResult result = codec->decode(std::span(payload).first(size), pcm);
        // Any status is accepted; the only requirement is that decode never claims more samples
        // than pcm holds.
        EXPECT_LE(result.count, pcm.size());
    }
}

TEST_P(CodecQuality, RejectsWrongBuffers)
{
    auto codec = GetParam().make();
    // One sample short of a frame, for encode, and too small for a decoded frame.
    std::vector<std::int16_t> shortFrame(codec->frameSamples() - 1);
    std::vector<std::uint8_t> payload(codec->maxPayloadBytes());
    EXPECT_EQ(codec->encode(shortFrame, payload).status, CodecStatus::BadInput);
    // An empty payload decoded into the one-short buffer must also be refused as BadInput.
    EXPECT_EQ(codec->decode({}, shortFrame).status, CodecStatus::BadInput);
    std::vector<std::int16_t> tiny(1);
    // A single sample cannot hold a concealed frame.
    EXPECT_EQ(codec->conceal(tiny).status, CodecStatus::OutputTooSmall);
}

INSTANTIATE_TEST_SUITE_P(AllCodecs, CodecQuality, ::testing::ValuesIn(allCodecs()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GsmCodec, PayloadMustBeWholeFrames)
{
    GsmCodec codec;
    const auto input = signals::tone(600, 8000, 0.02);
    // Room for two encoded frames plus one stray byte. The second encode writes just after the
    // first frame.
    std::vector<std::uint8_t> payload(GsmCodec::kFrameBytes * 2 + 1);
    ASSERT_TRUE(codec.encode(input, payload).ok());
    ASSERT_TRUE(codec.encode(input, std::span(payload).subspan(GsmCodec::kFrameBytes)).ok());
    std::vector<std::int16_t> pcm(480);
    // The full buffer ends with the stray byte, so it is not a whole number of frames and is
    // rejected.
    EXPECT_EQ(codec.decode(payload, pcm).status, CodecStatus::BadInput);
    // 66 bytes decode to 320 samples, two 160-sample frames, since each encode took 0.02 s at 8
    // kHz.
    EXPECT_EQ(codec.decode(std::span(payload).first(66), pcm).count, 320u);
    // 200 samples is less than the 320 those frames need.
    EXPECT_EQ(codec.decode(std::span(payload).first(66), std::span(pcm).first(200)).status,
              CodecStatus::OutputTooSmall);
}

TEST(SpeexCodec, DecodesSeveralFramesInOnePayload)
{
    // At quality 4 a frame is exactly 20 bytes, so frames written one by one pack cleanly.
    SpeexCodec sender(4);
    SpeexCodec receiver(4);
    // 0.04 s at 8 kHz is 320 samples, encoded as two 160-sample frames and packed into one
    // payload.
    const auto input = signals::tone(600, 8000, 0.04);
    std::vector<std::uint8_t> payload;
    std::vector<std::uint8_t> frame(sender.maxPayloadBytes());
    for (std::size_t at = 0; at < input.size(); at += 160) {
        const CodecResult r = sender.encode(std::span(input).subspan(at, 160), frame);
        ASSERT_TRUE(r.ok());
        payload.insert(payload.end(), frame.begin(), frame.begin() + static_cast<long>(r.count));
    }
    std::vector<std::int16_t> pcm(480);
    // A separate receiver decodes the packed payload, so the decoder state comes only from these
    // bytes.
    EXPECT_EQ(receiver.decode(payload, pcm).count, 320u);
}

} // namespace

namespace {

TEST(G711, KnownCodesAndEveryCodeSurvivesARoundTrip)
{
    EXPECT_EQ(g711::linearToUlaw(0), 0xFF);
    EXPECT_EQ(g711::ulawToLinear(0x00), -32124);
    EXPECT_EQ(g711::ulawToLinear(0x80), 32124);
    EXPECT_EQ(g711::linearToAlaw(0), 0xD5);
    EXPECT_EQ(g711::alawToLinear(0x55), -8);
    EXPECT_EQ(g711::alawToLinear(0xAA), 32256);
    EXPECT_EQ(g711::linearToUlaw(32767), 0x80); // clips rather than wraps
    EXPECT_EQ(g711::linearToUlaw(-32768), 0x00);
    // Every A-law code decodes to a value that encodes back to the same code.
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(g711::linearToAlaw(g711::alawToLinear(c)), c);
        if (c != 0x7F) { // µ-law has two zeros; 0x7F (negative zero) comes back as 0xFF
            EXPECT_EQ(g711::linearToUlaw(g711::ulawToLinear(c)), c);
        }
    }
}

} // namespace
