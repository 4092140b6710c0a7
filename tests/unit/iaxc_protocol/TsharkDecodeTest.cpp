// Frames built by our encoder must read back cleanly in an independent dissector (tshark).

#include "PcapWriter.h"
#include "SampleFrames.h"

#include "protocol/FrameCodec.h"
#include "protocol/IeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace iax2 {
namespace {

// Call numbers of the two ends; 0x0123 is the 291 that tshark reports as src_call.
constexpr std::uint16_t kClientCall = 0x0123;
constexpr std::uint16_t kServerCall = 0x0002;
// UDP port of the client side; the server side uses kDefaultPort.
constexpr std::uint16_t kClientPort = 40000;

using Fields = std::map<std::string, std::string>;

// One datagram of the capture, its direction, which picks the ports, and the fields tshark must
// show for it.
struct Packet
{
    std::vector<std::uint8_t> datagram;
    bool fromClient = true;
    Fields expected; // tshark field -> value it must show
};

std::uint64_t value(auto e)
{
    return static_cast<std::uint64_t>(e);
}

// Source and destination call numbers swap with fromClient, so each side addresses the other's
// call.
FullHeader header(bool fromClient, std::uint32_t ts, FrameType type, std::uint64_t subclass)
{
    FullHeader h;
    h.sourceCall = fromClient ? kClientCall : kServerCall;
    h.destinationCall = fromClient ? kServerCall : kClientCall;
    h.timestamp = ts;
    h.type = type;
    h.subclass = subclass;
    return h;
}

// Writes the IEs first at offset kFullHeaderSize, then the header over the leading octets, and
// trims the 1500-octet buffer to header plus IEs. Failures are recorded with EXPECT and the frame
// is still returned, so the remaining packets are still built and checked.
std::vector<std::uint8_t> full(const FullHeader& h, const std::function<void(IeWriter&)>& ies = {})
{
    std::vector<std::uint8_t> out(1500);
    IeWriter writer{std::span(out).subspan(kFullHeaderSize)};
    if (ies) {
        ies(writer);
    }
    EXPECT_EQ(writer.error(), Error::Ok);
    EXPECT_TRUE(encodeFullHeader(h, out));
    out.resize(kFullHeaderSize + writer.size());
    return out;
}

std::vector<std::uint8_t> fullWithPayload(const FullHeader& h, std::size_t payloadSize)
{
    // The 0xD5 filler only gives the frame a payload of the requested size.
    std::vector<std::uint8_t> payload(payloadSize, 0xD5);
    std::vector<std::uint8_t> out(kFullHeaderSize + payloadSize);
    EXPECT_TRUE(encodeFullFrame(h, payload, out));
    return out;
}

// Mini frame from the client call; tshark reports packet_type 0 for it and 1 for full frames.
std::vector<std::uint8_t> mini(std::uint16_t ts, std::size_t payloadSize)
{
    std::vector<std::uint8_t> payload(payloadSize, 0xD5);
    std::vector<std::uint8_t> out(kMiniHeaderSize + payloadSize);
    EXPECT_TRUE(encodeMiniFrame(kClientCall, ts, payload, out));
    return out;
}

// Builds a call and a registration in the order tshark will number them: NEW, AUTHREQ, AUTHREP,
// ACCEPT, ANSWER, full and mini voice frames, control subclass -1, DTMF, QUELCH, a retransmitted
// ACK, HANGUP, REGACK and CALLTOKEN.
std::vector<Packet> conversation()
{
    std::vector<std::uint8_t> newFrame(512);
    // encodeSampleNew returns the used size, so resize trims to the frame; a failure would leave
    // it empty.
    newFrame.resize(test::encodeSampleNew(newFrame));
    const auto opus = value(MediaFormat::Opus);
    auto ack = header(false, 110, FrameType::Iax, value(IaxCommand::Ack));
    ack.retransmission = true;
    std::vector<Packet> packets;
    // ie_id lists every IE id in decimal and frame order, comma-joined because dissect asks for
    // all occurrences; 56, 55 and 54 are 0x38, 0x37 and 0x36.
    packets.push_back({newFrame,
                       true,
                       {{"iax2.packet_type", "1"},
                        {"iax2.src_call", "291"},
                        {"iax2.dst_call", "0"},
                        {"iax2.timestamp", "3"},
                        {"iax2.iax.subclass", "1"},
                        {"iax2.iax.version", "0x0002"},
                        {"iax2.iax.called_number", "100"},
                        {"iax2.iax.calling_number", "201"},
                        {"iax2.iax.calling_name", "Alice"},
                        {"iax2.iax.username", "alice"},
                        {"iax2.iax.format2", "4"},
                        {"iax2.iax.capability2", "0x000000000000000e"},
                        {"iax2.ie_id", "11,1,2,4,6,9,56,8,55,54"}}});
    packets.push_back({full(header(false, 5, FrameType::Iax, value(IaxCommand::AuthReq)),
                            [](IeWriter& w) {
                                w.addU16(IeId::AuthMethods, value(AuthMethod::Md5))
                                    .addString(IeId::Challenge, "141434291")
                                    .addString(IeId::Username, "alice");
                            }),
                       false,
                       {{"iax2.iax.subclass", "8"},
                        {"iax2.dst_call", "291"},
                        {"iax2.iax.auth.methods", "0x0002"},
                        {"iax2.iax.auth.challenge", "141434291"}}});
    packets.push_back(
        {full(
             header(true, 30, FrameType::Iax, value(IaxCommand::AuthRep)),
             [](IeWriter& w) { w.addString(IeId::Md5Result, "0123456789abcdef0123456789abcdef"); }),
         true,
         {{"iax2.iax.subclass", "9"}, {"iax2.iax.auth.md5", "0123456789abcdef0123456789abcdef"}}});
    // Opus is bit 34, so format2 shows 2^34 = 17179869184.
    packets.push_back({full(header(false, 40, FrameType::Iax, value(IaxCommand::Accept)),
                            [&](IeWriter& w) { w.addFormat(opus); }),
                       false,
                       {{"iax2.iax.subclass", "7"}, {"iax2.iax.format2", "17179869184"}}});
    packets.push_back({full(header(false, 50, FrameType::Control, value(ControlCommand::Answer))),
                       false,
                       {{"iax2.control.subclass", "4"}}});
    // The voice subclass shows as 162, which is 0x80 plus 34, the bit number of Opus, while
    // voice.codec gives the mask itself.
    packets.push_back({fullWithPayload(header(true, 60, FrameType::Voice, opus), 40),
                       true,
                       {{"iax2.voice.subclass", "162"}, {"iax2.voice.codec", "17179869184"}}});
    packets.push_back(
        {mini(80, 40),
         true,
         {{"iax2.packet_type", "0"}, {"iax2.src_call", "291"}, {"iax2.timestamp", "80"}}});
    // kSubclassMinusOne must reach tshark as control subclass 255.
    packets.push_back({full(header(false, 90, FrameType::Control, kSubclassMinusOne)),
                       false,
                       {{"iax2.control.subclass", "255"}}});
    packets.push_back(
        {full(header(true, 100, FrameType::Dtmf, '5')), true, {{"iax2.dtmf.subclass", "5"}}});
    packets.push_back({full(header(true, 110, FrameType::Iax, value(IaxCommand::Quelch)),
                            [](IeWriter& w) { w.addEmpty(IeId::MusicOnHold); }),
                       true,
                       {{"iax2.iax.subclass", "28"}, {"iax2.ie_id", "26"}}});
    // ack was built with retransmission set, which tshark must show as 1.
    packets.push_back(
        {full(ack), false, {{"iax2.iax.subclass", "4"}, {"iax2.retransmission", "1"}}});
    packets.push_back(
        {full(header(true, 200, FrameType::Iax, value(IaxCommand::Hangup)),
              [](IeWriter& w) {
                  w.addString(IeId::Cause, "Normal Clearing").addU8(IeId::CauseCode, 16);
              }),
         true,
         {{"iax2.iax.cause", "Normal Clearing"}, {"iax2.iax.causecode", "0x10"}}});
    // datetime.raw is the four DATETIME octets read as one number: 0x358f777d, the codec test's
    // vector, is 898594685. msg_count 258 is 0x0102.
    packets.push_back({full(header(false, 10, FrameType::Iax, value(IaxCommand::RegAck)),
                            [](IeWriter& w) {
                                w.addString(IeId::Username, "alice")
                                    .addDateTime({2026, 12, 15, 14, 59, 58})
                                    .addU16(IeId::Refresh, 60)
                                    .addAddress(IeId::ApparentAddr,
                                                {ApparentAddress::Family::V4, 4569, {127, 0, 0, 1}})
                                    .addU16(IeId::MsgCount, 0x0102);
                            }),
                       false,
                       {{"iax2.iax.subclass", "15"},
                        {"iax2.iax.datetime.raw", "898594685"},
                        {"iax2.iax.refresh", "60"},
                        {"iax2.iax.app_addr.sinaddr", "127.0.0.1"},
                        {"iax2.iax.app_addr.sinport", "4569"},
                        {"iax2.iax.msg_count", "258"}}});
    packets.push_back(
        {full(header(false, 10, FrameType::Iax, value(IaxCommand::CallToken)),
              [](IeWriter& w) { w.addBytes(IeId::CallToken, test::hex("31373635343f616263")); }),
         false,
         {{"iax2.iax.subclass", "40"}, {"iax2.ie_id", "54"}}});
    return packets;
}

// Hand-made, not from our encoder: an IE longer than the frame. It proves the check below
// would notice a malformed frame.
const Packet kBrokenControl{test::hex("8001 0002 00000000 00 00 06 01 0b 05 00"), true, {}};

// Columns for dissect: three fixed ones, then each expected field once in first-seen order, since
// dissect maps cells back to names by position.
std::vector<std::string> fieldNames(const std::vector<Packet>& packets)
{
    std::vector<std::string> names{"frame.number", "_ws.expert", "_ws.malformed"};
    for (const auto& p : packets) {
        for (const auto& [name, unused] : p.expected) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    }
    return names;
}

// Runs tshark bounded by a timeout and returns one row of fields per packet.
std::vector<Fields> dissect(const std::filesystem::path& pcap,
                            const std::vector<std::string>& names)
{
    // -n turns off name resolution, -T fields prints one tab-separated row per packet, and
    // occurrence=a keeps every occurrence of a repeated field in one cell; timeout ends a hung
    // tshark after 120 seconds.
    std::string command = "timeout 120 tshark -n -r '" + pcap.string() +
                          "' -T fields -E separator=/t -E occurrence=a";
    for (const auto& name : names) {
        command += " -e " + name;
    }
    command += " 2>/dev/null"; // as root tshark warns on stderr
    // If popen fails the pointer is null, the loop reads nothing and no rows return, which the row
    // count check in the test reports.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> chunk{};
    while (pipe && fgets(chunk.data(), static_cast<int>(chunk.size()), pipe.get()) != nullptr) {
        output += chunk.data();
    }
    std::vector<Fields> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        Fields row;
        std::istringstream cells(line);
        std::string cell;
        for (const auto& name : names) {
            std::getline(cells, cell, '\t');
            row[name] = cell;
            // Clearing matters because getline leaves cell untouched once the stream has failed,
            // so a missing trailing column would otherwise repeat the previous value.
            cell.clear();
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(TsharkDecode, OurFramesDecodeWithTheRightFieldsAndNoExpertErrors)
{
    // Skips rather than fails where tshark is absent.
    if (std::system("command -v tshark >/dev/null 2>&1") != 0) {
        GTEST_SKIP()
            << "tshark is not installed (Debian package 'tshark'); frames not cross-checked";
    }
    auto packets = conversation();
    // The malformed frame goes last; the field loop below stops before it and the final check
    // expects tshark to flag it.
    packets.push_back(kBrokenControl);
    // The process id keeps concurrent runs from sharing one file.
    const auto pcap = std::filesystem::temp_directory_path() /
                      ("iaxc_protocol_" + std::to_string(getpid()) + ".pcap");
    {
        test::PcapWriter writer(pcap.string());
        for (const auto& p : packets) {
            ASSERT_TRUE(writer.addUdp(p.datagram, p.fromClient ? kClientPort : kDefaultPort,
                                      p.fromClient ? kDefaultPort : kClientPort));
        }
    }
    const auto rows = dissect(pcap, fieldNames(packets));
    // Removed before the assertions so a failing run leaves no file behind.
    std::filesystem::remove(pcap);
    ASSERT_EQ(rows.size(), packets.size()) << "tshark did not read every packet";

    for (std::size_t i = 0; i + 1 < packets.size(); ++i) {
        const auto& row = rows[i];
        // Empty cells mean tshark raised no expert info and found nothing malformed.
        EXPECT_EQ(row.at("_ws.expert"), "") << "packet " << i + 1;
        EXPECT_EQ(row.at("_ws.malformed"), "") << "packet " << i + 1;
        for (const auto& [name, expected] : packets[i].expected) {
            EXPECT_EQ(row.at(name), expected) << "packet " << i + 1 << " field " << name;
        }
    }
    EXPECT_NE(rows.back().at("_ws.malformed"), "") << "tshark no longer flags a malformed frame";
}

} // namespace
} // namespace iax2
