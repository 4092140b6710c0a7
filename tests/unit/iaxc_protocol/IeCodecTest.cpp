/*
 * Checks the IE codec in both directions. Each row of the case table drives an IeWriter into a
 * stack buffer, compares the output with an exact hex vector, then parses that vector with
 * IeList::parse and reads the value back through the matching typed getter. The other tests cover
 * a whole NEW frame from the shared sample helper, iteration and lookup over repeated or unknown
 * ids, rejection of IEs that overrun the payload, typed getter errors, and what the writer does
 * after its first error or at the end of its buffer.
 */
#include "SampleFrames.h"

#include "protocol/IeList.h"
#include "protocol/IeWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace iax2 {
namespace {

using test::hex;

// MediaFormat values are single bits of the codec mask, so the cast gives the mask; the vectors
// show Ulaw as 4 and Opus as 0x400000000, above the 32-bit range.
constexpr std::uint64_t bit(MediaFormat f)
{
    return static_cast<std::uint64_t>(f);
}

// Copies the written octets into a vector so gtest can compare them with hex() output and print
// both on mismatch.
std::vector<std::uint8_t> written(const IeWriter& w)
{
    return {w.bytes().begin(), w.bytes().end()};
}

// Port 4569 appears as 11d9 in the address vector.
const ApparentAddress kLoopback4{ApparentAddress::Family::V4, 4569, {127, 0, 0, 1}};
const ApparentAddress kLoopback6{
    ApparentAddress::Family::V6, 4570, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
const DateTime kWhen{2026, 12, 15, 14, 59, 58};

// One table row: a writer action, the exact octets it must produce as spaced hex text, and a check
// that reads the value back from the parsed list.
struct IeCase
{
    const char* name;
    std::function<void(IeWriter&)> write;
    const char* bytes;
    std::function<void(const IeList&)> check; // reads the value back
};

// Each vector is id octet, length octet, then that many data octets, so 01 03 313030 is id 0x01
// with three data octets. Format and capability calls emit a narrow IE with length 04 and a wide
// one with length 09, a 00 octet then 8 octets; above 32 bits the narrow FORMAT carries zero while
// the narrow CAPABILITY keeps the low 32 bits. The v4 address holds 2 family, 2 port, 4 address
// and 8 zero octets (0x10); the v6 one 2+2+4+16+4 = 28 (0x1c).
const IeCase kIeCases[] = {
    {"string", [](IeWriter& w) { w.addString(IeId::CalledNumber, "100"); }, "01 03 313030",
     [](const IeList& l) { EXPECT_EQ(*l.string(IeId::CalledNumber), "100"); }},
    {"emptyString", [](IeWriter& w) { w.addString(IeId::CallingName, ""); }, "04 00",
     [](const IeList& l) { EXPECT_EQ(*l.string(IeId::CallingName), ""); }},
    {"u8CauseCode", [](IeWriter& w) { w.addU8(IeId::CauseCode, 16); }, "2a 01 10",
     [](const IeList& l) { EXPECT_EQ(*l.u8(IeId::CauseCode), 16); }},
    {"u16Version", [](IeWriter& w) { w.addU16(IeId::Version, 2); }, "0b 02 0002",
     [](const IeList& l) { EXPECT_EQ(*l.u16(IeId::Version), 2); }},
    {"u16EncryptionTwoOctets", [](IeWriter& w) { w.addU16(IeId::Encryption, 0x8001); },
     "2b 02 8001", [](const IeList& l) { EXPECT_EQ(*l.u16(IeId::Encryption), 0x8001); }},
    {"u16MsgCount", [](IeWriter& w) { w.addU16(IeId::MsgCount, 0x0102); }, "18 02 0102",
     [](const IeList& l) { EXPECT_EQ(*l.u16(IeId::MsgCount), 0x0102); }},
    {"u32Capability", [](IeWriter& w) { w.addU32(IeId::Capability, 0x0000040E); }, "08 04 0000040e",
     [](const IeList& l) { EXPECT_EQ(*l.capability(), 0x40EU); }},
    {"formatNarrowAndWide", [](IeWriter& w) { w.addFormat(bit(MediaFormat::Ulaw)); },
     "09 04 00000004  38 09 00 0000000000000004",
     [](const IeList& l) { EXPECT_EQ(*l.format(), bit(MediaFormat::Ulaw)); }},
    {"formatBeyond32BitsOnlyInWideIe", [](IeWriter& w) { w.addFormat(bit(MediaFormat::Opus)); },
     "09 04 00000000  38 09 00 0000000400000000",
     [](const IeList& l) { EXPECT_EQ(*l.format(), bit(MediaFormat::Opus)); }},
    {"capabilityWide",
     [](IeWriter& w) { w.addCapability(bit(MediaFormat::Opus) | bit(MediaFormat::Ulaw)); },
     "08 04 00000004  37 09 00 0000000400000004",
     [](const IeList& l) { EXPECT_EQ(*l.capability(), 0x400000004ULL); }},
    {"emptyMarkers",
     [](IeWriter& w) {
         // Each add call returns the writer, so calls chain; each empty marker is just its id and
         // a 00 length.
         w.addEmpty(IeId::AutoAnswer).addEmpty(IeId::MusicOnHold).addEmpty(IeId::CallToken);
     },
     "19 00 1a 00 36 00",
     [](const IeList& l) {
         EXPECT_TRUE(l.has(IeId::AutoAnswer));
         EXPECT_TRUE(l.raw(IeId::CallToken)->empty());
     }},
    {"musicOnHoldClass", [](IeWriter& w) { w.addString(IeId::MusicOnHold, "jazz"); },
     "1a 04 6a617a7a", [](const IeList& l) { EXPECT_EQ(*l.string(IeId::MusicOnHold), "jazz"); }},
    {"callTokenOpaque", [](IeWriter& w) { w.addBytes(IeId::CallToken, hex("31 3f ff 00")); },
     "36 04 313fff00", [](const IeList& l) { EXPECT_EQ(l.raw(IeId::CallToken)->size(), 4U); }},
    {"apparentAddressV4", [](IeWriter& w) { w.addAddress(IeId::ApparentAddr, kLoopback4); },
     "12 10 0200 11d9 7f000001 0000000000000000",
     [](const IeList& l) { EXPECT_EQ(*l.address(IeId::ApparentAddr), kLoopback4); }},
    {"apparentAddressV6", [](IeWriter& w) { w.addAddress(IeId::ApparentAddr, kLoopback6); },
     "12 1c 0a00 11da 00000000 00000000000000000000000000000001 00000000",
     [](const IeList& l) { EXPECT_EQ(*l.address(IeId::ApparentAddr), kLoopback6); }},
    {"dateTime", [](IeWriter& w) { w.addDateTime(kWhen); }, "1f 04 358f777d",
     [](const IeList& l) { EXPECT_EQ(*l.dateTime(), kWhen); }},
};

class IeVectors : public testing::TestWithParam<IeCase>
{
};

TEST_P(IeVectors, WritesExactBytesAndReadsThemBack)
{
    std::array<std::uint8_t, 128> buffer{};
    IeWriter writer(buffer);
    GetParam().write(writer);
    // Stops the row on a writer error, since the compared octets would be incomplete; toString
    // names the error.
    ASSERT_EQ(writer.error(), Error::Ok) << toString(writer.error());
    const auto expected = hex(GetParam().bytes);
    EXPECT_EQ(written(writer), expected);

    const auto list = IeList::parse(expected); // views into expected
    ASSERT_TRUE(list) << toString(list.error());
    // The getter runs on the list parsed from the expected octets, so read-back is tested
    // independently of the writer.
    GetParam().check(*list);
}

// The row name becomes the test name suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codec, IeVectors, testing::ValuesIn(kIeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(IeFrame, NewFrameIsByteExact)
{
    std::array<std::uint8_t, 256> buffer{};
    const std::size_t size = test::encodeSampleNew(buffer);
    // The first 12 octets are the full header: source call 0x0123 with the top bit set (8123),
    // destination 0, timestamp 3, two zero sequence octets, then 06 01 for type Iax and subclass
    // New. The IEs follow in writeNewIes order, each narrow format or capability IE trailed by its
    // wide form.
    const auto expected = hex("8123 0000 00000003 00 00 06 01"
                              "0b 02 0002"
                              "01 03 313030"
                              "02 03 323031"
                              "04 05 416c696365"
                              "06 05 616c696365"
                              "09 04 00000004"
                              "38 09 00 0000000000000004"
                              "08 04 0000000e"
                              "37 09 00 000000000000000e"
                              "36 00");
    EXPECT_EQ(std::vector(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size)),
              expected);
}

TEST(IeList, IteratesEveryIeInOrderAndIndexesTheFirstOfEach)
{
    // Unknown ids (0x7f) and repeats stay visible to iteration; lookups see the first one.
    const auto payload = hex("7f 01 aa  34 03 613d31  34 03 623d32  00 00");
    // The four IEs take 3, 5, 5 and 2 octets, exactly the 15-octet payload.
    const auto list = IeList::parse(payload);
    ASSERT_TRUE(list);
    std::vector<unsigned> ids;
    for (const IeView ie : *list) {
        ids.push_back(static_cast<unsigned>(ie.id));
    }
    // Iteration keeps the unknown id, both 0x34 copies in order and the zero-length 0x00 entry.
    EXPECT_EQ(ids, (std::vector<unsigned>{0x7f, 0x34, 0x34, 0x00}));
    EXPECT_EQ(*list->string(IeId::Variable), "a=1");
    EXPECT_TRUE(IeList::parse({})); // no IEs at all is a valid payload
}

struct ParseErrorCase
{
    const char* payload;
    Error error;
};

TEST(IeList, RejectsIesRunningPastTheEnd)
{
    // The last case claims 255 data octets with none present.
    const ParseErrorCase cases[] = {
        {"01", Error::IeOverrun},            // half a header
        {"01 04 313030", Error::IeOverrun},  // data one short
        {"0b 02 0002 01", Error::IeOverrun}, // good IE then a stray octet
        {"06 ff", Error::IeOverrun},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IeList::parse(hex(c.payload)).error(), c.error) << c.payload;
    }
}

TEST(IeList, TypedGettersCheckPresenceKindAndSize)
{
    // Each IE is malformed in one way: VERSION with 1 octet, CAUSECODE with 2, FORMAT with 3, the
    // wide format with version octet 01, an 8-octet address where 16 are read, and a date with
    // every bit set. No REFRESH and no capability IE of either form is present.
    const auto payload = hex("0b 01 02  2a 02 0010  09 03 000004  38 09 01 0000000000000004"
                             "12 08 0200 11d9 7f000001  1f 04 ffffffff");
    const auto list = IeList::parse(payload);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->u16(IeId::Version).error(), Error::IeBadLength);
    EXPECT_EQ(list->u8(IeId::CauseCode).error(), Error::IeBadLength);
    EXPECT_EQ(list->u32(IeId::Format).error(), Error::IeBadLength);
    EXPECT_EQ(list->format().error(), Error::IeBadLength); // FORMAT2 of an unknown version
    EXPECT_EQ(list->address(IeId::ApparentAddr).error(), Error::IeBadLength);
    EXPECT_EQ(list->dateTime().error(), Error::BadValue); // month 15
    EXPECT_EQ(list->u16(IeId::Refresh).error(), Error::IeMissing);
    EXPECT_EQ(list->capability().error(), Error::IeMissing);
    // VERSION is a 16-bit IE, so string and 32-bit getters refuse it with IeKindMismatch although
    // it is present.
    EXPECT_EQ(list->string(IeId::Version).error(), Error::IeKindMismatch);
    EXPECT_EQ(list->u32(IeId::Version).error(), Error::IeKindMismatch);
}

TEST(IeWriter, FirstErrorSticksAndNothingMoreIsWritten)
{
    struct Case
    {
        const char* name;
        std::function<void(IeWriter&)> write;
        Error error;
    };
    // 256 octets cannot be stated in one length octet, whose largest value is 255.
    const std::string tooLong(256, 'x');
    const Case cases[] = {
        {"password", [](IeWriter& w) { w.addString(IeId::Password, "secret"); }, Error::IeRefused},
        {"kind", [](IeWriter& w) { w.addU32(IeId::Version, 2); }, Error::IeKindMismatch},
        {"stringAsBytes", [](IeWriter& w) { w.addBytes(IeId::Username, {}); },
         Error::IeKindMismatch},
        {"tooLong", [&](IeWriter& w) { w.addString(IeId::Cause, tooLong); }, Error::IeTooLong},
        {"date",
         [](IeWriter& w) {
             w.addDateTime({1999, 1, 1, 0, 0, 0});
         },
         Error::BadValue},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 300> buffer{};
        IeWriter writer(buffer);
        // A valid IE before the failing call is kept and the one after it must be dropped, so
        // every row leaves only 0b 02 0002.
        writer.addU16(IeId::Version, 2);
        c.write(writer);
        writer.addU16(IeId::Refresh, 60);
        EXPECT_EQ(writer.error(), c.error) << c.name;
        EXPECT_EQ(written(writer), hex("0b 02 0002")) << c.name;
    }
}

TEST(IeWriter, StopsAtTheEndOfTheBuffer)
{
    std::array<std::uint8_t, 8> buffer{};
    IeWriter writer(buffer);
    // VERSION and REFRESH take 4 octets each and fill all 8; the 3-octet CAUSECODE does not fit
    // and no part of it is written.
    writer.addU16(IeId::Version, 2).addU16(IeId::Refresh, 60).addU8(IeId::CauseCode, 1);
    EXPECT_EQ(writer.error(), Error::BufferTooSmall);
    EXPECT_EQ(written(writer), hex("0b 02 0002  13 02 003c"));
    const std::string full(253, 'x'); // 255 octets with its header
    // 255 octets plus the 2-octet empty AUTOANSWER fill all 257, so a write ending exactly at the
    // buffer end must be accepted.
    std::array<std::uint8_t, 257> exact{};
    EXPECT_EQ(IeWriter(exact).addString(IeId::Cause, full).addEmpty(IeId::AutoAnswer).error(),
              Error::Ok);
}

} // namespace
} // namespace iax2
