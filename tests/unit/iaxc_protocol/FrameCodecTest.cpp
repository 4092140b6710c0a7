/*
 * These tests check the IAX2 frame codec against fixed byte vectors. Full frames are encoded from
 * header fields and must give the listed 12 header octets plus payload, then decode back to the
 * same fields. Mini frames and meta frames are recognised from their first octets. Subclass values
 * are encoded and decoded both plainly and in the compressed power-of-two form. Malformed input
 * must be refused with a specific Error, and failed encodes must leave the output buffer
 * untouched.
 */
#include "SampleFrames.h"

#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace iax2 {
namespace {

using test::hex;

// Media formats are used directly as subclass bit values, so the enum's value is the subclass.
constexpr std::uint64_t bit(MediaFormat f)
{
    return static_cast<std::uint64_t>(f);
}
constexpr std::uint64_t cmd(IaxCommand c)
{
    return static_cast<std::uint64_t>(c);
}

struct FullCase
{
    const char* name;
    FullHeader header;
    const char* bytes;
};

// Header fields and the 12 octets they must produce, both ways.
const FullCase kFullCases[] = {
    {"new",
     {1, 0, false, 3, 0, 0, FrameType::Iax, cmd(IaxCommand::New)},
     "8001 0000 00000003 00 00 06 01"},
    {"ackRetransmittedEdgeCallNumbers",
     {0x7FFF, 0x0102, true, 0x01020304, 5, 6, FrameType::Iax, cmd(IaxCommand::Ack)},
     "ffff 8102 01020304 05 06 06 04"},
    {"callTokenHighestCommand",
     {2, 1, false, 0, 0, 0, FrameType::Iax, cmd(IaxCommand::CallToken)},
     "8002 0001 00000000 00 00 06 28"},
    {"voiceUlawUncompressed",
     {2, 3, false, 20, 1, 1, FrameType::Voice, bit(MediaFormat::Ulaw)},
     "8002 0003 00000014 01 01 02 04"},
    {"voiceLpc10FirstCompressed",
     {2, 3, false, 0, 0, 0, FrameType::Voice, bit(MediaFormat::Lpc10)},
     "8002 0003 00000000 00 00 02 87"},
    {"voiceOpusBeyond32Bits",
     {2, 3, false, 0, 0, 0, FrameType::Voice, bit(MediaFormat::Opus)},
     "8002 0003 00000000 00 00 02 a2"},
    {"voiceTopBit",
     {2, 3, false, 0, 0, 0, FrameType::Voice, 1ULL << 63},
     "8002 0003 00000000 00 00 02 bf"},
    {"controlMinusOne",
     {2, 3, false, 0, 0, 0, FrameType::Control, kSubclassMinusOne},
     "8002 0003 00000000 00 00 04 ff"},
    {"videoMarker",
     {2, 3, false, 0, 0, 0, FrameType::Video, bit(MediaFormat::H264), true},
     "8002 0003 00000000 00 00 03 d5"},
    {"videoMarkerSmallFormatStaysCompressed",
     {2, 3, false, 0, 0, 0, FrameType::Video, 4, true},
     "8002 0003 00000000 00 00 03 c2"},
    {"dtmfDigit", {2, 3, false, 0, 9, 8, FrameType::Dtmf, '5'}, "8002 0003 00000000 09 08 01 35"},
};

class FullFrameVectors : public testing::TestWithParam<FullCase>
{
};

TEST_P(FullFrameVectors, EncodesAndDecodesExactly)
{
    const auto& c = GetParam();
    // The same payload is appended to every case, so the test also checks that the payload follows
    // the header unchanged.
    const auto payload = hex("0b020002");
    std::array<std::uint8_t, 64> out{};
    const auto size = encodeFullFrame(c.header, payload, out);
    ASSERT_TRUE(size) << toString(size.error());
    auto expected = hex(c.bytes);
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(std::vector(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*size)), expected);

    // Decoding the expected bytes, not the encoder's output, keeps this half of the test
    // independent of the encode half.
    const auto decoded = decodeFrame(expected);
    ASSERT_TRUE(decoded) << toString(decoded.error());
    const auto* full = std::get_if<FullFrameView>(&*decoded);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->header, c.header);
    EXPECT_EQ(std::vector(full->payload.begin(), full->payload.end()), payload);
}

INSTANTIATE_TEST_SUITE_P(Codec, FullFrameVectors, testing::ValuesIn(kFullCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Subclass, DecodesCompressedSmallValuesThatEncodeUncompressed)
{
    // Peers may compress values below 0x80; we read them but send the plain form.
    EXPECT_EQ(*decodeSubclass(0x82), 4U);
    EXPECT_EQ(*encodeSubclass(4), 0x04);
    EXPECT_EQ(*decodeSubclass(0x80), 1U);
}

TEST(Subclass, RejectsWhatCannotBeRepresented)
{
    // 0x81 has two bits set, and so does 0x0300, so neither has a single shift to compress to.
    EXPECT_EQ(encodeSubclass(0x81).error(), Error::BadSubclass); // not a power of two
    EXPECT_EQ(encodeSubclass(0x0300).error(), Error::BadSubclass);
    // 0xC0 and 0xFE ask for shifts of 64 and 126, which are past the last bit of a 64-bit
    // subclass.
    EXPECT_EQ(decodeSubclass(0xC0).error(), Error::BadSubclass); // shift 64
    EXPECT_EQ(decodeSubclass(0xFE).error(), Error::BadSubclass);
}

TEST(MiniFrame, EncodesAndDecodesExactly)
{
    const auto payload = hex("d5d5d5");
    std::array<std::uint8_t, 16> out{};
    // A mini frame is a two-octet source call, a two-octet timestamp and then the payload, with no
    // full-frame header.
    const auto size = encodeMiniFrame(0x7FFF, 0xFFFE, payload, out);
    ASSERT_TRUE(size);
    EXPECT_EQ(std::vector(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*size)),
              hex("7fff fffe d5d5d5"));

    const auto decoded = decodeFrame(std::span(out).first(*size));
    ASSERT_TRUE(decoded);
    const auto* mini = std::get_if<MiniFrameView>(&*decoded);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->sourceCall, 0x7FFF);
    EXPECT_EQ(mini->timestamp, 0xFFFE);
    EXPECT_EQ(std::vector(mini->payload.begin(), mini->payload.end()), payload);
}

struct MetaCase
{
    const char* bytes;
    MetaKind kind;
    std::size_t bodySize;
};

TEST(MetaFrame, IsRecognisedNotTakenForACall)
{
    // A leading 0000 marks a meta frame. The body sizes 4, 12 and 2 are each frame length minus
    // four, so the body starts right after the first four octets.
    const MetaCase cases[] = {
        {"0000 8005 0010 aabb", MetaKind::Video, 4},
        {"0000 0101 00000064 0004 0005 0010 aabb", MetaKind::Trunk, 12},
        {"0000 0200 1234", MetaKind::Other, 2},
    };
    for (const auto& c : cases) {
        const auto bytes = hex(c.bytes);
        const auto decoded = decodeFrame(bytes);
        ASSERT_TRUE(decoded) << c.bytes;
        const auto* meta = std::get_if<MetaFrameView>(&*decoded);
        ASSERT_NE(meta, nullptr) << c.bytes;
        EXPECT_EQ(meta->kind, c.kind) << c.bytes;
        EXPECT_EQ(meta->body.size(), c.bodySize) << c.bytes;
    }
}

struct DecodeErrorCase
{
    const char* bytes;
    Error error;
};

TEST(FrameDecode, ReportsEveryMalformedInput)
{
    const DecodeErrorCase cases[] = {
        {"", Error::Truncated},
        {"80", Error::Truncated},
        {"8001 0000 00000000 00 00 06", Error::Truncated}, // 11 octets
        {"0001 00", Error::Truncated},                     // mini without its timestamp
        {"0000", Error::Truncated},
        {"0000 8005 00", Error::Truncated},     // meta video without its timestamp
        {"0000 0101 000000", Error::Truncated}, // trunk without its timestamp
        {"8001 0000 00000000 00 00 02 c0", Error::BadSubclass},
        {"8001 0000 00000000 00 00 06 fe", Error::BadSubclass},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeFrame(hex(c.bytes)).error(), c.error) << "'" << c.bytes << "'";
    }
}

TEST(FrameDecode, VideoReadsTheMarkerBeforeTheShift)
{
    // On video 0xFF is the marker plus shift 63, not the "-1" other types use.
    const auto video = decodeFullFrame(hex("8001 0000 00000000 00 00 03 ff"));
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->header.videoMarker);
    EXPECT_EQ(video->header.subclass, 1ULL << 63);
}

TEST(FrameDecode, KindSpecificDecodersRefuseTheOtherKinds)
{
    // A leading octet without the top bit is not a full frame, and a set top bit or a 0000 meta
    // prefix is not a mini frame.
    EXPECT_EQ(decodeFullFrame(hex("0001 0002 00000000 00 00 06 01")).error(), Error::NotFullFrame);
    EXPECT_EQ(decodeMiniFrame(hex("8001 0002")).error(), Error::NotMiniFrame);
    EXPECT_EQ(decodeMiniFrame(hex("0000 0101")).error(), Error::NotMiniFrame);
}

TEST(FrameEncode, RejectsBadInputWithoutWriting)
{
    std::array<std::uint8_t, 32> out{};
    FullHeader header = test::kNewHeader;
    header.sourceCall = 0x8000;
    // Call number 0x8000 does not fit in 15 bits, because the top bit of that field is taken by
    // the frame-kind or retransmit flag.
    EXPECT_EQ(encodeFullHeader(header, out).error(), Error::BadCallNumber);
    header = test::kNewHeader;
    header.destinationCall = 0x8000;
    EXPECT_EQ(encodeFullHeader(header, out).error(), Error::BadCallNumber);
    header = test::kNewHeader;
    header.subclass = 0x81;
    EXPECT_EQ(encodeFullHeader(header, out).error(), Error::BadSubclass);
    header = test::kNewHeader;
    header.videoMarker = true; // only video frames carry it
    EXPECT_EQ(encodeFullHeader(header, out).error(), Error::BadSubclass);
    // Eleven octets are one short of a full header.
    EXPECT_EQ(encodeFullHeader(test::kNewHeader, std::span(out).first(11)).error(),
              Error::BufferTooSmall);
    EXPECT_EQ(encodeFullFrame(test::kNewHeader, std::span(out).first(1), std::span(out).first(12))
                  .error(),
              Error::BufferTooSmall);
    // A mini frame with source call 0 would begin with 0000, which decodes as a meta frame.
    EXPECT_EQ(encodeMiniFrame(0, 0, {}, out).error(), Error::BadCallNumber);
    EXPECT_EQ(encodeMiniFrame(0x8000, 0, {}, out).error(), Error::BadCallNumber);
    // A 32-octet payload plus the 4-octet mini header cannot fit in 32 octets.
    EXPECT_EQ(encodeMiniFrame(1, 0, out, out).error(), Error::BufferTooSmall);
    // Every refusal above must have left the buffer all zeros.
    EXPECT_EQ(out, decltype(out){});
}

TEST(FrameEncode, MarkRetransmissionSetsRBitAndIseqnoOnly)
{
    auto frame = hex("8001 0002 00000064 07 03 06 02");
    ASSERT_EQ(markRetransmission(frame, 9), Error::Ok);
    // Only two changes are allowed: the top bit of the destination call (0002 becomes 8002) and
    // the in sequence number (03 becomes 09). Every other octet stays as it was.
    EXPECT_EQ(frame, hex("8001 8002 00000064 07 09 06 02"));
    auto mini = hex("0001 0002 00000064 07 03 06 02");
    EXPECT_EQ(markRetransmission(mini, 9), Error::NotFullFrame);
    auto shortFrame = hex("8001 0002");
    // Four octets stop before the in sequence number, so the frame is reported as truncated.
    EXPECT_EQ(markRetransmission(shortFrame, 9), Error::Truncated);
}

} // namespace
} // namespace iax2
