#pragma once
// Full, mini and meta frames to and from bytes (RFC 5456 §8.1). Pure functions, no I/O:
// encoders write into a caller's buffer, decoders return views into the caller's bytes.

#include "protocol/ProtocolConstants.h"
#include "protocol/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace iax2 {

// A subclass as a value: small values as they are, media bits up to 2^63 (sent as
// 0x80 | log2), and kSubclassMinusOne for the server's "-1" (raw 0xFF).
inline constexpr std::uint64_t kSubclassMinusOne = ~std::uint64_t{0};

[[nodiscard]] Result<std::uint8_t> encodeSubclass(std::uint64_t subclass) noexcept;
[[nodiscard]] Result<std::uint64_t> decodeSubclass(std::uint8_t raw) noexcept;

struct FullHeader
{
    std::uint16_t sourceCall = 0;      // 15 bits
    std::uint16_t destinationCall = 0; // 15 bits
    bool retransmission = false;       // 'R' bit
    std::uint32_t timestamp = 0;       // ms since the call started
    std::uint8_t oseqno = 0;
    std::uint8_t iseqno = 0;
    FrameType type = FrameType::Iax;
    std::uint64_t subclass = 0; // see encodeSubclass
    bool videoMarker = false;   // VIDEO only: last packet of a video frame

    friend bool operator==(const FullHeader&, const FullHeader&) = default;
};

struct FullFrameView
{
    FullHeader header;
    std::span<const std::uint8_t> payload; // IEs for FrameType::Iax, media or text otherwise
};

struct MiniFrameView
{
    std::uint16_t sourceCall = 0;
    std::uint16_t timestamp = 0; // low 16 bits of the sender's call clock
    std::span<const std::uint8_t> payload;
};

// Meta frames are recognised so the caller can skip them without mistaking them for calls.
struct MetaFrameView
{
    MetaKind kind = MetaKind::Other;
    std::uint8_t command = 0;           // meta command (trunk, reserved), 0 for video
    std::span<const std::uint8_t> body; // everything after the first four octets
};

using FrameView = std::variant<FullFrameView, MiniFrameView, MetaFrameView>;

// Any datagram: full, mini or meta.
[[nodiscard]] Result<FrameView> decodeFrame(std::span<const std::uint8_t> datagram) noexcept;
[[nodiscard]] Result<FullFrameView>
decodeFullFrame(std::span<const std::uint8_t> datagram) noexcept;
[[nodiscard]] Result<MiniFrameView>
decodeMiniFrame(std::span<const std::uint8_t> datagram) noexcept;

// Writes the 12-octet header into out; returns kFullHeaderSize. The payload (e.g. from an
// IeWriter on out.subspan(kFullHeaderSize)) is the caller's to place after it.
[[nodiscard]] Result<std::size_t> encodeFullHeader(const FullHeader& header,
                                                   std::span<std::uint8_t> out) noexcept;
// Header plus a copy of payload; returns the frame's size.
[[nodiscard]] Result<std::size_t> encodeFullFrame(const FullHeader& header,
                                                  std::span<const std::uint8_t> payload,
                                                  std::span<std::uint8_t> out) noexcept;
[[nodiscard]] Result<std::size_t> encodeMiniFrame(std::uint16_t sourceCall, std::uint16_t timestamp,
                                                  std::span<const std::uint8_t> payload,
                                                  std::span<std::uint8_t> out) noexcept;

// Prepares an already encoded full frame for resending in place: sets the 'R' bit and
// refreshes iseqno, leaving timestamp and oseqno as they were.
[[nodiscard]] Error markRetransmission(std::span<std::uint8_t> frame, std::uint8_t iseqno) noexcept;

} // namespace iax2
