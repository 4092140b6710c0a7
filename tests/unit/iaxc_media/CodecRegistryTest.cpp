/*
 * Tests the codec registry in three ways. It checks the fixed preference order of formats, that a
 * codec can be built for each preferred format and for no other, and how negotiateFormat picks one
 * format from three inputs: our mask, the server's chosen-format mask and the server's capability
 * mask. The negotiation cases show the server's pick winning when we can run it, and our own
 * preference deciding otherwise.
 */
#include "media/CodecRegistry.h"

#include <gtest/gtest.h>

using namespace iax2;

namespace {

constexpr FormatMask kOpus = maskOf(MediaFormat::Opus);
constexpr FormatMask kG722 = maskOf(MediaFormat::G722);
constexpr FormatMask kUlaw = maskOf(MediaFormat::Ulaw);
constexpr FormatMask kAlaw = maskOf(MediaFormat::Alaw);
constexpr FormatMask kGsm = maskOf(MediaFormat::Gsm);
constexpr FormatMask kSpeex = maskOf(MediaFormat::Speex);
constexpr FormatMask kIlbc = maskOf(MediaFormat::Ilbc);

TEST(CodecRegistry, PreferenceOrderIsOpusG722UlawAlawGsmSpeex)
{
    const auto order = codecPreferenceOrder();
    const std::vector<MediaFormat> expected = {MediaFormat::Opus, MediaFormat::G722,
                                               MediaFormat::Ulaw, MediaFormat::Alaw,
                                               MediaFormat::Gsm,  MediaFormat::Speex};
    EXPECT_EQ(std::vector<MediaFormat>(order.begin(), order.end()), expected);
    // Alaw wins because it comes before Gsm and Speex in the order. A mask holding only Ilbc,
    // which is not in the order, yields no format.
    EXPECT_EQ(preferredFormat(kGsm | kAlaw | kSpeex), MediaFormat::Alaw);
    EXPECT_EQ(preferredFormat(kIlbc), std::nullopt);
}

TEST(CodecRegistry, EveryPreferredFormatHasACodecAndOthersNone)
{
    for (const MediaFormat format : codecPreferenceOrder()) {
        // The cast prints the numeric format value when a codec is missing.
        EXPECT_NE(createCodec(format), nullptr) << static_cast<std::uint64_t>(format);
    }
    EXPECT_EQ(createCodec(MediaFormat::Ilbc), nullptr);
    EXPECT_EQ(createCodec(MediaFormat::G729), nullptr);
}

struct NegotiationCase
{
    const char* why;
    FormatMask ours;
    FormatMask serverFormat;
    FormatMask serverCapability;
    std::optional<MediaFormat> expected;
};

class Negotiation : public ::testing::TestWithParam<NegotiationCase>
{
};

TEST_P(Negotiation, ServerChoiceWins)
{
    const auto& c = GetParam();
    EXPECT_EQ(negotiateFormat(c.ours, c.serverFormat, c.serverCapability), c.expected) << c.why;
}

// kAll is taken from supportedFormats, so the cases follow whatever the registry reports as
// runnable.
const FormatMask kAll = supportedFormats();

// Second case traced: Opus is not in kUlaw | kGsm, so the server's pick is dropped, and the best
// format shared by ours and the capability kOpus | kGsm is Gsm. In the third case the capability
// is 0, so the answer comes from the format bits alone, with Alaw ranked above Gsm.
INSTANTIATE_TEST_SUITE_P(
    Cases, Negotiation,
    ::testing::Values(
        NegotiationCase{"server picks our least favourite", kAll, kSpeex, kAll, MediaFormat::Speex},
        NegotiationCase{"server's pick outside our set falls back to the shared best", kUlaw | kGsm,
                        kOpus, kOpus | kGsm, MediaFormat::Gsm},
        NegotiationCase{"several bits named: our favourite among them", kAll, kGsm | kAlaw, 0,
                        MediaFormat::Alaw},
        NegotiationCase{"a codec we cannot run is never chosen", kAll | kIlbc, kIlbc, kIlbc | kUlaw,
                        MediaFormat::Ulaw},
        NegotiationCase{"a 64-bit format survives", kAll, kOpus, 0, MediaFormat::Opus},
        NegotiationCase{"nothing shared", kUlaw, kG722, kG722 | kIlbc, std::nullopt},
        NegotiationCase{"no format and no capability", kAll, 0, 0, std::nullopt}),
    [](const auto& testInfo) { return "case" + std::to_string(testInfo.index); });

} // namespace
