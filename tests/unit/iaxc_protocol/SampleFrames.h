#pragma once
// Frames shared by the codec's tests, fuzz seeds and benchmark: hex literals and a typical NEW.

#include "protocol/FrameCodec.h"
#include "protocol/IeWriter.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace iax2::test {

// "80 01 0a" -> bytes; spaces are ignored.
inline std::vector<std::uint8_t> hex(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (c == ' ') {
            continue;
        }
        const int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

inline constexpr FullHeader kNewHeader{.sourceCall = 0x0123,
                                       .destinationCall = 0,
                                       .timestamp = 3,
                                       .type = FrameType::Iax,
                                       .subclass = static_cast<std::uint64_t>(IaxCommand::New)};

// The IEs a softphone puts into NEW, in the order servers expect (VERSION first).
inline Error writeNewIes(IeWriter& ies)
{
    ies.addU16(IeId::Version, kProtocolVersion)
        .addString(IeId::CalledNumber, "100")
        .addString(IeId::CallingNumber, "201")
        .addString(IeId::CallingName, "Alice")
        .addString(IeId::Username, "alice")
        .addFormat(static_cast<std::uint64_t>(MediaFormat::Ulaw))
        .addCapability(static_cast<std::uint64_t>(MediaFormat::Ulaw) |
                       static_cast<std::uint64_t>(MediaFormat::Alaw) |
                       static_cast<std::uint64_t>(MediaFormat::Gsm))
        .addEmpty(IeId::CallToken);
    return ies.error();
}

// A whole NEW frame into out; returns its size (0 on failure).
inline std::size_t encodeSampleNew(std::span<std::uint8_t> out)
{
    if (out.size() < kFullHeaderSize) {
        return 0;
    }
    IeWriter ies(out.subspan(kFullHeaderSize));
    if (writeNewIes(ies) != Error::Ok || !encodeFullHeader(kNewHeader, out)) {
        return 0;
    }
    return kFullHeaderSize + ies.size();
}

} // namespace iax2::test
