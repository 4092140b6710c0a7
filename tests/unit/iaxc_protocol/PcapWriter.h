#pragma once
// Writes UDP datagrams into a classic libpcap file (Ethernet, IPv4, UDP) so that packet
// dissectors can read what our encoder produced.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace iax2::test {

class PcapWriter
{
public:
    explicit PcapWriter(const std::string& path);

    // One loopback datagram between the two ports; false once the file cannot be written.
    bool addUdp(std::span<const std::uint8_t> payload, std::uint16_t sourcePort,
                std::uint16_t destinationPort);

private:
    std::ofstream m_file;
    std::uint32_t m_packets = 0;
};

} // namespace iax2::test
