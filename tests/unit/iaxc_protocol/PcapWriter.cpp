/*
 * Builds a classic pcap capture of loopback UDP datagrams. The constructor truncates the file and
 * writes the 24-octet global header; each addUdp call wraps a payload in zeroed Ethernet
 * addresses, an IPv4 header with its checksum and a UDP header, then appends a record header and
 * the packet. Record timestamps come from the packet counter, so records are one second apart.
 */
#include "PcapWriter.h"

#include <vector>

namespace iax2::test {
namespace {

// Written little-endian, so readers see d4 c3 b2 a1 and read the whole file as little-endian.
constexpr std::uint32_t kPcapMagic = 0xA1B2C3D4;
constexpr std::uint32_t kLinkTypeEthernet = 1;
constexpr std::uint32_t kSnapLength = 65535;
constexpr std::size_t kMacPairSize = 12;
constexpr std::size_t kIpv4Size = 20;
constexpr std::size_t kUdpSize = 8;
constexpr std::uint8_t kProtocolUdp = 17;

// pcap headers are in the writer's byte order; we always write little-endian.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int octets)
{
    // Octet i holds bits 8i to 8i+7, so the lowest octet goes out first.
    for (int i = 0; i < octets; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void putBe(std::vector<std::uint8_t>& out, std::uint32_t value, int octets)
{
    // Highest chosen octet first; 0x0800 over 2 octets gives 08 00, and bits above octets*8 are
    // dropped.
    for (int i = octets - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint16_t ipChecksum(std::span<const std::uint8_t> header)
{
    std::uint32_t sum = 0;
    // Sums big-endian 16-bit words; an odd last octet would be skipped, but the header passed here
    // is always 20 octets.
    for (std::size_t i = 0; i + 1 < header.size(); i += 2) {
        sum += static_cast<std::uint32_t>(header[i] << 8 | header[i + 1]);
    }
    // Folds carries back into the low 16 bits, giving the one's-complement sum that is then
    // inverted.
    while (sum > 0xFFFF) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

void appendIpv4(std::vector<std::uint8_t>& out, std::size_t udpLength)
{
    const std::size_t start = out.size();
    putBe(out, 0x4500, 2); // version 4, 20-octet header
    putBe(out, static_cast<std::uint32_t>(kIpv4Size + udpLength), 2);
    putBe(out, 0, 4); // id, flags, fragment offset
    out.push_back(64);
    out.push_back(kProtocolUdp);
    // Must be zero while the checksum is summed, since the sum covers this field too.
    putBe(out, 0, 2);          // checksum, filled in below
    putBe(out, 0x7F000001, 4); // 127.0.0.1
    putBe(out, 0x7F000001, 4);
    const auto sum = ipChecksum(std::span(out).subspan(start, kIpv4Size));
    // Octets 10 and 11 of the header are the checksum field, stored high octet first.
    out[start + 10] = static_cast<std::uint8_t>(sum >> 8);
    out[start + 11] = static_cast<std::uint8_t>(sum);
}

} // namespace

PcapWriter::PcapWriter(const std::string& path) : m_file(path, std::ios::binary | std::ios::trunc)
{
    std::vector<std::uint8_t> header;
    putLe(header, kPcapMagic, 4);
    putLe(header, 2, 2); // version 2.4
    putLe(header, 4, 2);
    putLe(header, 0, 4); // GMT offset
    putLe(header, 0, 4); // timestamp accuracy
    putLe(header, kSnapLength, 4);
    putLe(header, kLinkTypeEthernet, 4);
    m_file.write(reinterpret_cast<const char*>(header.data()),
                 static_cast<std::streamsize>(header.size()));
}

bool PcapWriter::addUdp(std::span<const std::uint8_t> payload, std::uint16_t sourcePort,
                        std::uint16_t destinationPort)
{
    // 12 zero MAC octets plus the ethertype make the 14-octet Ethernet header.
    std::vector<std::uint8_t> packet(kMacPairSize, 0); // destination and source MAC
    putBe(packet, 0x0800, 2);                          // IPv4
    const std::size_t udpLength = kUdpSize + payload.size();
    appendIpv4(packet, udpLength);
    putBe(packet, sourcePort, 2);
    putBe(packet, destinationPort, 2);
    putBe(packet, static_cast<std::uint32_t>(udpLength), 2);
    putBe(packet, 0, 2); // no UDP checksum, allowed over IPv4
    packet.insert(packet.end(), payload.begin(), payload.end());

    std::vector<std::uint8_t> record;
    // Incremented first, so the first record is stamped 1800000001 seconds.
    ++m_packets;
    putLe(record, 1'800'000'000 + m_packets, 4); // one packet a second
    putLe(record, 0, 4);
    putLe(record, static_cast<std::uint32_t>(packet.size()), 4);
    putLe(record, static_cast<std::uint32_t>(packet.size()), 4);
    m_file.write(reinterpret_cast<const char*>(record.data()),
                 static_cast<std::streamsize>(record.size()));
    m_file.write(reinterpret_cast<const char*>(packet.data()),
                 static_cast<std::streamsize>(packet.size()));
    // Flushing each record lets the returned stream state reflect a failed write of this packet.
    m_file.flush();
    return static_cast<bool>(m_file);
}

} // namespace iax2::test
